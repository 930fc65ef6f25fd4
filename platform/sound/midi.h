// Background music: a Standard MIDI File played by the sequencer device, one
// track at a time, looping for ever. Each play asks for a completion notice
// (MM_MCINOTIFY to the main window); the window procedure hands it to
// OnMidiNotify, which plays the track again from its loop position. Scenes
// choose tracks by id: 0 title, 1 editor, 2 the stage's own file.
#pragma once

#include <cstdint>

#include "platform/sound/sound.h"

namespace host::audio {
class Sequencer;
}

// One sequencer slot: the device opened in it (0 none) and its type.
struct MidiSlot {
    uint32_t wDeviceID;
    const char* lpstrDeviceType;
};

struct MidiPlayer {
    int32_t bEnable;
    MidiSlot* lpSlots;
    int32_t nCurrent; // the slot playing, -1 none
    int32_t nSlots;
    int32_t nTrackId; // the track playing, -1 none
};
extern MidiPlayer g_Midi;

struct MidiTrackEntry {
    const char* szFile;
    int32_t nLoop; // the position in milliseconds a replay starts at
};
constexpr int MIDI_TRACK_COUNT = 3;
extern const MidiTrackEntry g_MidiTrackTable[MIDI_TRACK_COUNT];

void MidiEnable(MidiPlayer* player);
void MidiDisable(MidiPlayer* player);
bool ResizeSound(MidiPlayer* player, int n);
bool MidiOpen(MidiPlayer* player, int slot, const char* deviceType, const char* file);
void MidiPlay(SoundWindow hwnd, MidiPlayer* player, int slot, int bNotify, int bResume, int from);
void MidiStop(MidiPlayer* player);
void MidiRelease(MidiPlayer* player);
// 1 when the track plays or nothing was to be done, 0 when the file cannot
// be opened (then silence, and the next request opens again).
int PlayMidi(MidiPlayer* player, int slot, int trackId, const char* file, int from, int bForce);

// The window procedure's handling of MM_MCINOTIFY: on a successful end of
// the track now playing, plays it again from its loop position. A notice
// of a track since stopped, replaced or closed, or while no track of the
// table plays, does nothing. Answers 0.
int64_t OnMidiNotify(uint64_t wParam, int64_t lParam);

// The sequencer the music uses. MidiEnable starts the synthesizer's: with
// an audio device its SoundFont loads then, once, on a thread of its own
// (without one the music is silent); tests may put their own in its place
// (null: back to the synthesizer's).
void MidiSetSequencer(host::audio::Sequencer* sequencer);
// Waits until the SoundFont's loading has ended; true when the music has
// its synthesizer (tests that listen to the music).
bool MidiWaitForSoundFont();
