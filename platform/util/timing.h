// Frame pacing and measuring over the millisecond clock.
#pragma once

#include <cstdint>

// Opens once per 1000 / n whole milliseconds (the DirectDraw pacing gate).
bool TickGate(uint32_t n);
// The Direct3D pacer: true when the next frame is due. fontSD is the bitmap
// font surface for the statistics overlay (null: no overlay).
bool FrameWait(uint32_t fps, int bStats, void* fontSD);
uint32_t GetFPS(int bCount);
// Starts the frames-per-second count afresh from now, keeping the figure of
// the last whole second: time spent in a modal dialog is not a stall.
void RestartFPSCount();
bool CountFrames(int mode, uint32_t n);
uint32_t GetElapsedTime(int bMeasure);

// The graphics layer tells the pacer whether the Direct3D back end is active.
void SetFrameWaitD3DActive(bool active);
// The graphics layer's bitmap-font text drawing, for the overlay (8 x 16 cells).
using FrameWaitTextHook = void (*)(void* fontSD, int x, int y, const char* text);
void SetFrameWaitTextHook(FrameWaitTextHook hook);

// Puts every clock of this file back to its start state (tests).
void ResetFrameTiming();
