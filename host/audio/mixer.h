// The sound mixer: static PCM buffers (any rate, 8 or 16 bits, mono or
// stereo), each played at its natural pitch, added together at the device
// rate and clamped to 16 bits. A music source (the MIDI synthesizer) is
// added into the same mix.
//
// Buffers are made and released on the main thread (that may allocate).
// The triggers (Play, Stop, SetPosition, SetVolume and the getters) take no
// allocation and only the voice lock, which the renderer holds for one short
// block of frames at a time, so the play step can trigger hundreds a frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace host::audio {

struct PcmFormat {
    uint32_t rate = 22050;   // frames per second
    uint16_t bits = 8;       // 8 (unsigned) or 16 (signed little-endian)
    uint16_t channels = 1;   // 1 or 2
};

// True when the mixer can play this format.
bool IsPlayableFormat(const PcmFormat& f);

// Volumes are in hundredths of a decibel, 0 full, -10000 silent.
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kVolumeMin = -10000;
float VolumeToGain(int32_t hundredthsDb);

// Something that adds its own sound into the mix (the MIDI synthesizer).
// Render adds `frames` stereo frames (interleaved L, R) into `mix`.
// It is called on the rendering thread, outside the voice lock.
class MixSource {
public:
    virtual ~MixSource() = default;
    virtual void Render(float* mix, size_t frames) = 0;
};

class Mixer {
public:
    // deviceChannels 1 or 2. The mix is interleaved 16-bit at that layout.
    Mixer(uint32_t deviceRate, int deviceChannels);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    uint32_t Rate() const { return rate_; }
    int Channels() const { return channels_; }

    // --- buffers (main thread) -------------------------------------------
    // Copies the samples; bytes past the last whole frame are dropped.
    // Answers a buffer id (> 0), or 0 when the format is not playable, the
    // data holds no whole frame, or every voice slot is taken.
    int CreateBuffer(const PcmFormat& format, const void* data, size_t bytes);
    // A new buffer sharing the source's samples, with its own position,
    // volume and play state. 0 on failure.
    int DuplicateBuffer(int source);
    void ReleaseBuffer(int id);

    // --- triggers (any thread; no allocation) ----------------------------
    // Starts playing from the current position (once, or looping).
    bool Play(int id, bool loop = false);
    bool Stop(int id);                         // keeps the position
    bool SetPosition(int id, uint32_t byteOffset);
    bool GetPosition(int id, uint32_t& byteOffset);
    bool SetVolume(int id, int32_t hundredthsDb); // clamped to -10000..0
    bool GetVolume(int id, int32_t& hundredthsDb);
    bool IsPlaying(int id);

    // The music source, or null. Set before rendering starts or while
    // nothing renders; the source must outlive its registration.
    void SetMusicSource(MixSource* source);

    // Renders `frames` frames of the mix (Channels() samples each) into out.
    // Called by the audio device's thread, or on demand by the headless host.
    void Render(int16_t* out, size_t frames);

    static constexpr int kMaxVoices = 1024;
    static constexpr size_t kBlockFrames = 512;

private:
    struct Samples {
        PcmFormat format;
        std::vector<int16_t> data; // interleaved, converted to signed 16-bit
        size_t frames = 0;
    };
    struct Voice {
        std::shared_ptr<const Samples> samples; // null: slot free
        uint32_t generation = 0;                // tells reused slots apart
        uint64_t pos = 0;                       // frame position, 32.32 fixed point
        uint64_t step = 0;                      // source frames per device frame, 32.32
        int32_t volume = 0;
        float gain = 1.0f;
        bool playing = false;
        bool loop = false;
    };

    Voice* Find(int id); // caller holds lock_
    int NewVoice(std::shared_ptr<const Samples> s); // caller holds lock_
    void MixBlock(float* mix, size_t frames);       // caller holds lock_

    uint32_t rate_;
    int channels_;
    std::mutex lock_;
    std::vector<Voice> voices_; // fixed size kMaxVoices, never reallocated
    std::mutex sourceLock_;
    MixSource* source_ = nullptr;
    std::vector<float> mix_;   // the renderer's block, stereo
};

} // namespace host::audio
