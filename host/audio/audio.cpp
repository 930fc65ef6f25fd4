/*
 * Connects the mixer to whoever consumes its output. With a device, SDL's thread pulls frames
 * through Callback; without one, the caller pulls them through Render. StartMusic hooks the
 * sequencer into the mixer at once, and a loader thread may hand it a synthesizer later. The
 * loader and the callers share the SoundFont strings and the failure flag under fontLock_.
 * Teardown runs from the device to the loader, then the music, then the mixer.
 */
#include "host/audio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace host::audio {

std::unique_ptr<AudioSystem> AudioSystem::Create(bool useDevice) {
    std::unique_ptr<AudioSystem> a(new AudioSystem);
    uint32_t rate = kMixRate;
    int channels = kMixChannels;
    if (useDevice) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            a->deviceError_ = SDL_GetError();
        } else {
            a->sdlAudioInit_ = true;
            SDL_AudioSpec want{}, have{};
            want.freq = static_cast<int>(kMixRate);
            want.format = AUDIO_S16SYS;
            want.channels = static_cast<Uint8>(kMixChannels);
            want.samples = 1024;
            want.callback = &AudioSystem::Callback;
            want.userdata = a.get();
            // SDL converts format and layout for us; the rate may follow the device.
            SDL_AudioDeviceID dev =
                SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
            if (dev == 0) {
                a->deviceError_ = SDL_GetError();
            } else {
                a->device_ = dev;
                // The mixer has to run at the rate SDL granted: if a 48000 Hz device were fed a
                // 44100 Hz mix, everything would play too fast and too high.
                rate = static_cast<uint32_t>(have.freq);
                channels = have.channels == 1 ? 1 : 2;
            }
        }
    }
    // The mixer exists before the callback can run: the device starts paused.
    a->mixer_ = std::make_unique<Mixer>(rate, channels);
    if (a->device_) SDL_PauseAudioDevice(a->device_, 0);
    return a;
}

AudioSystem::~AudioSystem() {
    if (device_) SDL_CloseAudioDevice(device_); // waits for the callback to end
    device_ = 0;
    if (loader_.joinable()) loader_.join(); // it hands its synthesizer to music_
    // The mixer holds a bare pointer to the sequencer, so it is cleared before the sequencer is
    // destroyed.
    if (mixer_) mixer_->SetMusicSource(nullptr);
    music_.reset();
    mixer_.reset();
    if (sdlAudioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioSystem::Callback(void* self, uint8_t* stream, int len) {
    auto* a = static_cast<AudioSystem*>(self);
    // len is in bytes: 4096 bytes of 16-bit stereo are 1024 frames.
    size_t frames = static_cast<size_t>(len) / (sizeof(int16_t) * a->mixer_->Channels());
    a->mixer_->Render(reinterpret_cast<int16_t*>(stream), frames);
}

void AudioSystem::Render(int16_t* out, size_t frames) {
    // A second renderer would advance the voices behind the device's back and share the mixer's
    // one block buffer with its thread.
    if (device_) {
        std::fill(out, out + frames * mixer_->Channels(), int16_t{0});
        return;
    }
    mixer_->Render(out, frames);
}

SynthSequencer& AudioSystem::StartMusic(OpenFileFn open, CompletionFn done, bool withSoundFont) {
    // On later calls all three arguments are ignored, withSoundFont included.
    if (music_) return *music_;
    music_ = std::make_unique<SynthSequencer>(mixer_->Rate(), nullptr, std::move(open), std::move(done));
    mixer_->SetMusicSource(music_.get());
    if (!withSoundFont) return *music_;
    std::string path = FindSoundFont();
    std::lock_guard<std::mutex> g(fontLock_);
    if (path.empty()) {
        soundFontError_ = "no SoundFont found";
        return *music_;
    }
    // Set before the thread starts, so a quick failure that clears the path cannot be overwritten
    // here.
    soundFont_ = path;
    // The SoundFont is large (FluidR3 is some 150 MB): the game goes on
    // while it loads.
    loader_ = std::thread([this, path, rate = mixer_->Rate()] {
        std::string error;
        std::unique_ptr<Synth> synth = Synth::Create(rate, path, &error);
        if (synth) {
            music_->SetSynth(std::move(synth));
            return;
        }
        // Locked only after the slow load, so SoundFont and SoundFontError do not block while the
        // file is read.
        std::lock_guard<std::mutex> g(fontLock_);
        soundFont_.clear();
        soundFontError_ = error;
        fontFailed_ = true;
    });
    return *music_;
}

std::string AudioSystem::SoundFont() {
    std::lock_guard<std::mutex> g(fontLock_);
    return soundFont_;
}

std::string AudioSystem::SoundFontError() {
    std::lock_guard<std::mutex> g(fontLock_);
    return soundFontError_;
}

bool AudioSystem::WaitForSoundFont() {
    // Joined without fontLock_, which a failing loader needs in order to finish; holding it here
    // would deadlock.
    if (loader_.joinable()) loader_.join();
    return music_ && music_->HasSynth();
}

bool AudioSystem::TakeSoundFontFailure(std::string& why) {
    std::lock_guard<std::mutex> g(fontLock_);
    // Only a failed load sets the flag. When no file was found, this stays false and
    // SoundFontError alone tells why.
    if (!fontFailed_) return false;
    fontFailed_ = false;
    why = soundFontError_;
    return true;
}

} // namespace host::audio
