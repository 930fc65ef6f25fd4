// The General MIDI synthesizer (FluidSynth) with its one SoundFont.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host::audio {

// The SoundFont to load: GAME_SOUNDFONT when set (a file that cannot be read
// then means no SoundFont), else the first of Debian's General MIDI
// SoundFonts that exists. Empty: none.
std::string FindSoundFont();

class Synth {
public:
    // A synthesizer at `rate` with the SoundFont at `path` loaded; null when
    // FluidSynth cannot start or the SoundFont does not load.
    static std::unique_ptr<Synth> Create(uint32_t rate, const std::string& path, std::string* error);
    ~Synth();
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    void Channel(uint8_t status, uint8_t data1, uint8_t data2);
    void SysEx(const uint8_t* data, size_t length);
    // Programs, controllers and voices back to the start, and the reverb and
    // chorus emptied: the next render starts from silence but for the
    // voices' short fade-out.
    void Reset();
    void SoundsOff();    // every voice silent at once
    void NotesOff();     // every note released
    // Adds `frames` stereo frames (interleaved) into mix.
    void RenderAdd(float* mix, size_t frames);

private:
    Synth() = default;
    void Synthesize(float* mix, size_t frames); // adds FluidSynth's next frames
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<float> left_, right_;
    uint64_t rendered_ = 0;     // frames taken from FluidSynth
    std::vector<float> fade_;   // stereo frames already rendered, heard first
    size_t fadeAt_ = 0, fadeEnd_ = 0; // in frames
};

} // namespace host::audio
