// Simulated loss of video memory, on request: nothing on this device loses
// its content by itself.
#pragma once

namespace host::video {

// The Direct3D-like device (when made) becomes lost, resettable after
// `resetableAfter` tests of its cooperative level; the DirectDraw-like
// device's video-memory surfaces lose their content.
void SimulateDeviceLoss(int resetableAfter = 0);

// GAME_VIDEO_LOSS=N makes the device lost right after frame N is shown
// (for whole-program runs on the headless host). Called by presentation.
void LoseDeviceIfAsked(unsigned long long frameShown);

} // namespace host::video
