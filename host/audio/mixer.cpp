/*
 * Keeps a fixed table of voices, each with a position in shared, immutable samples, and sums the
 * playing ones into a float stereo block that Render converts to 16 bits. Callers hold integer
 * ids, which Find checks against the slot's generation, so an id from an earlier use of a slot is
 * refused. lock_ guards the voices and sourceLock_ the music source; Render takes them one after
 * the other for each block, never together.
 */
#include "host/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/codec/bytes.h"

namespace host::audio {

namespace {

constexpr int kSlotBits = 11; // slot + 1 fits in 11 bits (kMaxVoices = 1024)
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
// 19 generation bits above 11 slot bits use 30 in all, which leaves the sign bit clear.
constexpr uint32_t kGenMask = (1u << 19) - 1; // keeps ids positive

// Slot 0 in generation 1 gives (1 << 11) | 1 = 2049. Storing slot + 1 keeps an id from being 0,
// the failure answer, even when the masked generation is 0.
int MakeId(int slot, uint32_t gen) {
    return static_cast<int>(((gen & kGenMask) << kSlotBits) | static_cast<uint32_t>(slot + 1));
}

// Full scale is 1.0; a lone 16-bit voice at full volume comes out unchanged.
int16_t ToSample(float x) {
    float v = std::lrint(x * 32768.0f);
    // Clamped before the cast: 1.0 scales to 32768, one more than an int16_t holds, and becomes
    // 32767.
    return static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
}

} // namespace

bool IsPlayableFormat(const PcmFormat& f) {
    return (f.bits == 8 || f.bits == 16) && (f.channels == 1 || f.channels == 2) &&
           f.rate >= 100 && f.rate <= 384000;
}

float VolumeToGain(int32_t v) {
    if (v <= kVolumeMin) return 0.0f;
    if (v >= kVolumeMax) return 1.0f;
    // 2000 units, or 20 dB, are a factor of ten in amplitude: -2000 gives 0.1. The lower limit is
    // cut to true silence above, where the formula would still give 0.00001.
    return static_cast<float>(std::pow(10.0, v / 2000.0));
}

// The block is stereo even for a mono device, because voices and the music source add left and
// right pairs; Render folds them at the end.
Mixer::Mixer(uint32_t deviceRate, int deviceChannels)
    : rate_(deviceRate ? deviceRate : 44100), channels_(deviceChannels == 1 ? 1 : 2),
      voices_(kMaxVoices), mix_(kBlockFrames * 2) {}

Mixer::~Mixer() = default;

Mixer::Voice* Mixer::Find(int id) {
    if (id <= 0) return nullptr;
    uint32_t u = static_cast<uint32_t>(id);
    uint32_t slot = (u & kSlotMask);
    if (slot == 0 || slot > static_cast<uint32_t>(kMaxVoices)) return nullptr;
    Voice& v = voices_[slot - 1];
    // A free slot has no samples. A reused one has a newer generation, so an old id fails here
    // until the 19 bits wrap round.
    if (!v.samples || (v.generation & kGenMask) != (u >> kSlotBits)) return nullptr;
    return &v;
}

int Mixer::NewVoice(std::shared_ptr<const Samples> s) {
    for (int i = 0; i < kMaxVoices; ++i) {
        Voice& v = voices_[i];
        if (v.samples) continue;
        // The generation survives the reset below, since it is what separates the new id from
        // earlier ones of this slot.
        uint32_t gen = v.generation + 1;
        v = Voice{};
        v.generation = gen;
        // The step is 32.32 fixed point: a 22050 Hz buffer on a 44100 Hz device moves 0x80000000,
        // half a frame, per output frame.
        v.step = (static_cast<uint64_t>(s->format.rate) << 32) / rate_;
        v.samples = std::move(s);
        return MakeId(i, gen);
    }
    return 0;
}

int Mixer::CreateBuffer(const PcmFormat& format, const void* data, size_t bytes) {
    if (!IsPlayableFormat(format) || (!data && bytes)) return 0;
    size_t frameBytes = static_cast<size_t>(format.channels) * (format.bits / 8);
    size_t frames = bytes / frameBytes;
    if (frames == 0) return 0;
    auto s = std::make_shared<Samples>();
    s->format = format;
    s->frames = frames;
    s->data.resize(frames * format.channels);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // Unsigned 8-bit samples are centred on 128: 128 becomes 0, 0 becomes -32768 and 255 becomes
    // 32512.
    if (format.bits == 8) {
        for (size_t i = 0; i < s->data.size(); ++i)
            s->data[i] = static_cast<int16_t>((static_cast<int>(p[i]) - 128) * 256);
    } else {
        for (size_t i = 0; i < s->data.size(); ++i)
            s->data[i] = static_cast<int16_t>(host::codec::GetLe16(p + 2 * i));
    }
    // Copying and conversion are done by now, so a large buffer does not hold up the renderer.
    std::lock_guard<std::mutex> g(lock_);
    return NewVoice(std::move(s));
}

int Mixer::DuplicateBuffer(int source) {
    std::lock_guard<std::mutex> g(lock_);
    Voice* v = Find(source);
    if (!v) return 0;
    std::shared_ptr<const Samples> s = v->samples;
    int32_t volume = v->volume;
    int id = NewVoice(std::move(s));
    // A duplicate starts with the source's volume, stopped at the start.
    if (Voice* d = Find(id)) {
        d->volume = volume;
        d->gain = VolumeToGain(volume);
    }
    return id;
}

void Mixer::ReleaseBuffer(int id) {
    // Declared before the guard and so destroyed after it: if this was the last reference, the
    // samples are freed with the lock already released.
    std::shared_ptr<const Samples> drop; // freed outside the lock
    std::lock_guard<std::mutex> g(lock_);
    if (Voice* v = Find(id)) {
        drop = std::move(v->samples);
        v->samples.reset();
        v->playing = false;
    }
}

bool Mixer::Play(int id, bool loop) {
    std::lock_guard<std::mutex> g(lock_);
    Voice* v = Find(id);
    if (!v) return false;
    // The position is left alone, so playing a voice that already plays does not restart it; only
    // its loop flag may change.
    v->playing = true;
    v->loop = loop;
    return true;
}

bool Mixer::Stop(int id) {
    std::lock_guard<std::mutex> g(lock_);
    Voice* v = Find(id);
    if (!v) return false;
    v->playing = false;
    return true;
}

bool Mixer::SetPosition(int id, uint32_t byteOffset) {
    std::lock_guard<std::mutex> g(lock_);
    Voice* v = Find(id);
    if (!v) return false;
    const PcmFormat& f = v->samples->format;
    // Offsets count bytes in the buffer's original format and round down to a whole frame: for
    // 16-bit stereo, 10 / 4 is frame 2. An offset at or past the end goes back to the start.
    uint64_t frame = byteOffset / (static_cast<uint32_t>(f.channels) * (f.bits / 8));
    if (frame >= v->samples->frames) frame = 0;
    v->pos = frame << 32;
    return true;
}

bool Mixer::GetPosition(int id, uint32_t& byteOffset) {
    std::lock_guard<std::mutex> g(lock_);
    Voice* v = Find(id);
    if (!v) return false;
    const PcmFormat& f = v->samples->format;
    byteOffset = static_cast<uint32_t>((v->pos >> 32) * f.channels * (f.bits / 8));
    return true;
}

bool Mixer::SetVolume(int id, int32_t hundredthsDb) {
    std::lock_guard<std::mutex> g(lock_);
    Voice* v = Find(id);
    if (!v) return false;
    v->volume = std::clamp(hundredthsDb, kVolumeMin, kVolumeMax);
    v->gain = VolumeToGain(v->volume);
    return true;
}

bool Mixer::GetVolume(int id, int32_t& hundredthsDb) {
    std::lock_guard<std::mutex> g(lock_);
    Voice* v = Find(id);
    if (!v) return false;
    hundredthsDb = v->volume;
    return true;
}

bool Mixer::IsPlaying(int id) {
    std::lock_guard<std::mutex> g(lock_);
    Voice* v = Find(id);
    return v && v->playing;
}

void Mixer::SetMusicSource(MixSource* source) {
    // Render holds this lock during the source's whole call, so once this returns the previous
    // source is no longer in use and may be destroyed.
    std::lock_guard<std::mutex> g(sourceLock_);
    source_ = source;
}

// Adds every playing voice into `mix` (stereo), resampling linearly from the
// buffer's rate to the device rate.
void Mixer::MixBlock(float* mix, size_t frames) {
    for (Voice& v : voices_) {
        if (!v.playing || !v.samples) continue;
        const Samples& s = *v.samples;
        const int16_t* d = s.data.data();
        const uint64_t end = static_cast<uint64_t>(s.frames) << 32;
        const bool stereo = s.format.channels == 2;
        const float g = v.gain * (1.0f / 32768.0f);
        for (size_t i = 0; i < frames; ++i) {
            // Tested before each read, so k below is a valid frame. A looping voice keeps the part
            // by which it overshot the end, which keeps the loop in time.
            if (v.pos >= end) {
                v.pos -= end;
                if (!v.loop) {
                    v.pos = 0;
                    v.playing = false;
                    break;
                }
                // One step can exceed a very short buffer: with one frame and a step of two,
                // position 2 less 1 is still past the end.
                if (v.pos >= end) v.pos = 0;
            }
            size_t k = static_cast<size_t>(v.pos >> 32);
            float t = static_cast<float>(v.pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
            // The last frame blends into the first when looping. Otherwise k1 = s.frames stands
            // for silence, so the sound ramps to zero.
            size_t k1 = k + 1 < s.frames ? k + 1 : (v.loop ? 0 : s.frames);
            float l, r;
            if (stereo) {
                float l0 = d[2 * k], r0 = d[2 * k + 1];
                float l1 = k1 < s.frames ? d[2 * k1] : 0.0f;
                float r1 = k1 < s.frames ? d[2 * k1 + 1] : 0.0f;
                l = l0 + (l1 - l0) * t;
                r = r0 + (r1 - r0) * t;
            } else {
                float a = d[k];
                float b = k1 < s.frames ? d[k1] : 0.0f;
                // Halfway between samples 100 and 200, t is 0.5 and the result is 150.
                l = r = a + (b - a) * t;
            }
            mix[2 * i] += l * g;
            mix[2 * i + 1] += r * g;
            v.pos += v.step;
        }
    }
}

void Mixer::Render(int16_t* out, size_t frames) {
    while (frames > 0) {
        // 1200 frames are done as 512, 512 and 176. The locks are free between blocks, so a
        // trigger waits for one block at most.
        size_t n = std::min(frames, kBlockFrames);
        float* mix = mix_.data();
        std::fill(mix, mix + 2 * n, 0.0f);
        {
            std::lock_guard<std::mutex> g(lock_);
            MixBlock(mix, n);
        }
        {
            // The source has its own lock, so a slow synthesizer does not keep Play or Stop
            // waiting for the voice lock.
            std::lock_guard<std::mutex> g(sourceLock_);
            if (source_) source_->Render(mix, n);
        }
        for (size_t i = 0; i < n; ++i) {
            float l = mix[2 * i], r = mix[2 * i + 1];
            if (channels_ == 1) {
                *out++ = ToSample((l + r) * 0.5f);
            } else {
                *out++ = ToSample(l);
                *out++ = ToSample(r);
            }
        }
        frames -= n;
    }
}

} // namespace host::audio
