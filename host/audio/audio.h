// The audio output of the game: one mixer, played through SDL's audio device
// on the real host, or rendered on demand into memory on the headless host
// (and when no device could be opened). The music sequencer renders into the
// same mix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

    // Starts the music sequencer once; later calls answer the same one.
    // With withSoundFont, the synthesizer and its SoundFont (FindSoundFont)
    // load on a thread of their own and are put in place when ready (the
    // piece playing then starts again from where its play began). Until
    // then, and without a SoundFont, the pieces run silently with the same
    // timing and notices. `SoundFont` is the file being loaded or loaded,
    // empty when there is none or it failed (`SoundFontError` says why).
    SynthSequencer& StartMusic(OpenFileFn open, CompletionFn done, bool withSoundFont);
    SynthSequencer* Music() { return music_.get(); }
    std::string SoundFont();
    std::string SoundFontError();
    // Waits until the SoundFont's loading has ended (at once when none
    // runs); true when the music has its synthesizer.
    bool WaitForSoundFont();
    // True once after a SoundFont failed to load, with the reason.
    bool TakeSoundFontFailure(std::string& why);

private:
    AudioSystem() = default;
    static void Callback(void* self, uint8_t* stream, int len);

    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<SynthSequencer> music_;
    uint32_t device_ = 0; // SDL device id, 0 none
    bool sdlAudioInit_ = false;
    std::string deviceError_;
    std::thread loader_;            // loads the SoundFont
    std::mutex fontLock_;           // guards the three below
    std::string soundFont_;
    std::string soundFontError_;
    bool fontFailed_ = false;       // not yet taken by TakeSoundFontFailure
};

} // namespace host::audio
