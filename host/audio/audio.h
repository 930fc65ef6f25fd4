// The audio output of the game: one mixer, played through SDL's audio device
// on the real host, or rendered on demand into memory on the headless host
// (and when no device could be opened). The music sequencer renders into the
// same mix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/audio/mixer.h"
#include "host/audio/sequencer.h"

namespace host::audio {

// The mix rate and layout, for the device and for headless rendering.
constexpr uint32_t kMixRate = 44100;
constexpr int kMixChannels = 2;

class AudioSystem {
public:
    // With useDevice, opens SDL's default audio device; when that fails the
    // system works without one and `DeviceError` says why.
    static std::unique_ptr<AudioSystem> Create(bool useDevice);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    Mixer& GetMixer() { return *mixer_; }
    bool HasDevice() const { return device_ != 0; }
    const std::string& DeviceError() const { return deviceError_; }

    // Renders frames of the mix (Channels() samples each) into out. Only
    // without a device (the device's thread renders otherwise): with one,
    // out is filled with silence.
    void Render(int16_t* out, size_t frames);

    // Starts the music sequencer once: the synthesizer and its SoundFont
    // (FindSoundFont) are loaded here. Later calls answer the same one.
    // Without a SoundFont the sequencer runs silently; `SoundFont` is then
    // empty and `SoundFontError` says why.
    SynthSequencer& StartMusic(OpenFileFn open, CompletionFn done);
    SynthSequencer* Music() { return music_.get(); }
    const std::string& SoundFont() const { return soundFont_; }
    const std::string& SoundFontError() const { return soundFontError_; }

private:
    AudioSystem() = default;
    static void Callback(void* self, uint8_t* stream, int len);

    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<SynthSequencer> music_;
    uint32_t device_ = 0; // SDL device id, 0 none
    bool sdlAudioInit_ = false;
    std::string deviceError_;
    std::string soundFont_;
    std::string soundFontError_;
};

} // namespace host::audio
