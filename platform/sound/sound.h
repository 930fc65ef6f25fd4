// Sound effects: 31 numbered sound groups, each one static buffer made from a
// RIFF WAVE file plus optional duplicates sharing its samples, played by
// number. A play takes the group's next buffer, stops it, rewinds it and
// starts it, so a sound triggered again before it ends restarts (or, with
// duplicates, overlaps).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "host/core/winconst.h"

// --- sound numbers -------------------------------------------------------------
enum SoundNumber {
    SOUND_CURSOR = 0,
    SOUND_DECIDE,
    SOUND_CANCEL,
    SOUND_ERROR,
    SOUND_CLEAR,
    SOUND_COUNT,
    SOUND_SWORD,
    SOUND_JUMP,
    SOUND_SCREAM,
    SOUND_DAMAGE,
    SOUND_DEATH,
    SOUND_SHOT,
    SOUND_FIRE,
    SOUND_LIGHT,
    SOUND_WIND,
    SOUND_THUNDER,
    SOUND_DARK,
    SOUND_INVISIBLE,
    SOUND_ROAR,
    SOUND_UP,
    SOUND_UP2,
    SOUND_DOWN,
    SOUND_DOWN2,
    SOUND_HEAL,
    SOUND_GEM,
    SOUND_GEM2,
    SOUND_SWITCH,
    SOUND_MESSAGE,
    SOUND_EQUIP,
    SOUND_EQUIP2,
    SOUND_SCROLL,
};
constexpr int SOUND_GROUP_COUNT = 31;

// The window handle the sound layer is given; the host has one main window,
// so it is only passed along.
using SoundWindow = HWND;

// --- wave data -------------------------------------------------------------------
// The format block of a wave file: the 18 bytes of the "fmt " chunk at most,
// as read (a 16-byte chunk leaves cbSize 0).
struct WaveFormat {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
};
constexpr uint16_t WAVE_FORMAT_PCM = 1;

struct WaveData {
    WaveFormat wfx;
    uint8_t* lpData = nullptr; // C heap
    uint32_t dwSize = 0;       // bytes of sample data
};

// Reads a RIFF WAVE file: a "fmt " chunk of at most 18 bytes with format
// tag 1 (PCM), then a "data" chunk. False on any failure (the file is closed).
bool LoadWave(const char* file, WaveData* wave);
void FreeWave(WaveData* wave);

// --- groups --------------------------------------------------------------------------
// A buffer is the mixer's buffer id (0 none).
using SoundBuffer = int;

struct SoundGroup {
    char szName[260];       // the file it was made from
    SoundBuffer* lpBuffer;  // buffer 0 from the file, the others its duplicates
    int32_t nCount;         // buffers in the array
    int32_t nNext;          // the buffer the next play uses
};
extern SoundGroup g_SoundGroup[SOUND_GROUP_COUNT];

struct WaveTableEntry {
    const char* szFile; // CP932 path
    int32_t nCount;     // buffers
    int32_t nVolume;    // hundredths of a decibel, 0 unchanged
    int32_t nFlag;      // 1 in every row, not read
};
extern const WaveTableEntry g_WaveTable[SOUND_GROUP_COUNT];

// --- the device ------------------------------------------------------------------------
// Opens the sound output: on the real host SDL's audio device, on the
// headless host none (the mix is rendered on demand). No device is not a
// failure: the game runs silent and Report.txt says so. The format asked
// for is kept; the mix runs at the device's rate.
bool DS_Init(SoundWindow hwnd, int rate, int bits, int channels);
// Releases the 31 groups and the sound output.
void DS_Release();

bool DSCreateBufferGroup(SoundGroup* groups, const WaveTableEntry* table);
bool DSCreateBufferGropeFromFile(SoundGroup* group, const char* file, int count, int volume);
void DSReleaseBufferGroup(SoundGroup* group);
bool DSCreateBufferFromFile(SoundBuffer* ppBuffer, const char* file);
bool DSDuplicateBuffer(SoundBuffer* ppOut, SoundBuffer source);

constexpr uint32_t DSBPLAY_LOOPING = 1;
// Plays the group's next buffer (flags: DSBPLAY_LOOPING or 0).
int DSPlay(SoundGroup* group, uint32_t flags);
inline int DSPlay(SoundGroup& group, uint32_t flags) { return DSPlay(&group, flags); }
// Sets (bRelative 1: adds to the current) the volume of one buffer, clamped
// to -10000..0; answers the volume set.
int DSSetVolume(SoundGroup* group, int index, int volume, int bRelative);
int DSGetVolume(SoundGroup* group, int index);

// Flag 1: plays soundNo when left or right is in the direction bits; flag 2:
// plays it (once) when up or down is.
void DSPlayCursorSoundDir(uint16_t wDir, int flags, int soundNo);
// Takes the input record (anything with wDir) or a pointer to it.
template <class Input>
inline void DSPlayCursorSound(const Input& input, int flags, int soundNo) {
    if constexpr (std::is_pointer_v<Input>)
        DSPlayCursorSoundDir(input->wDir, flags, soundNo);
    else
        DSPlayCursorSoundDir(input.wDir, flags, soundNo);
}

// --- the mix, for the headless host and the tests ------------------------------------
// Frames per second and samples per frame of the mix (0 before DS_Init).
uint32_t DSMixRate();
int DSMixChannels();
// Renders frames of the mix into out (DSMixChannels() samples a frame).
// Without a device only; with one (the real host) it gives silence.
void DSRenderMix(int16_t* out, size_t frames);
// True while the sound output has an audio device.
bool DSHasDevice();
// Headless host: renders the mix from where it stopped up to the host's
// clock, as a device would have played it, so music ends and posts its
// notice in virtual time. The frame loop calls it once a frame; with a
// device it does nothing. The rendered mix is kept for DSTakeMix (at most
// the last minute).
void DSHeadlessTick();
// Moves the mix kept by DSHeadlessTick into out (DSMixChannels() samples a frame).
void DSTakeMix(std::vector<int16_t>& out);

// Debug-log lines of the sound layer also go here (tests); null: none.
using SoundLogSink = void (*)(const char* line);
void DSSetLogSink(SoundLogSink sink);
