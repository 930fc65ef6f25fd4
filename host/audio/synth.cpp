/*
 * Wraps FluidSynth so that MIDI messages go in and interleaved stereo is added to a mix. Create
 * builds a ready instance or nothing, and the message methods forward to the library. Sound comes
 * out through Synthesize, which counts the frames taken. Reset uses that count to render the end
 * of the old voices into fade_, and RenderAdd plays that store before asking for new frames. There
 * is no lock here, so callers must not let calls on one instance overlap.
 */
#include "host/audio/synth.h"

#include <fluidsynth.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace host::audio {

namespace {

bool IsRegularFile(const std::string& p) {
    struct stat st;
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// FluidSynth's warnings and chatter would go to the terminal; keep errors only.
void QuietFluidLog() {
    // A static initializer runs once, even when several threads create synthesizers together.
    static bool done = [] {
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        return true;
    }();
    (void)done;
}

// The most frames asked of FluidSynth in one call, and the size of left_ and right_.
constexpr size_t kChunk = 512;

} // namespace

std::string FindSoundFont() {
    if (const char* env = std::getenv("GAME_SOUNDFONT")) {
        std::string p = env;
        // A variable that is set settles the matter, even when empty or wrong: the paths below are
        // then not tried.
        return IsRegularFile(p) ? p : std::string();
    }
    static const char* const kPaths[] = {
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/soundfonts/default.sf2",
    };
    for (const char* p : kPaths)
        if (IsRegularFile(p)) return p;
    return {};
}

struct Synth::Impl {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    ~Impl() {
        // The synthesizer goes first because it was built on the settings and may still use them.
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

std::unique_ptr<Synth> Synth::Create(uint32_t rate, const std::string& path, std::string* error) {
    QuietFluidLog();
    auto fail = [&](const char* why) -> std::unique_ptr<Synth> {
        if (error) *error = why;
        return nullptr;
    };
    if (path.empty()) return fail("no SoundFont");
    // Each early return below destroys s, and with it whatever Impl has acquired so far.
    std::unique_ptr<Synth> s(new Synth);
    s->impl_ = std::make_unique<Impl>();
    Impl& i = *s->impl_;
    i.settings = new_fluid_settings();
    if (!i.settings) return fail("FluidSynth settings failed");
    // Set before new_fluid_synth, which takes the sample rate from the settings when it is
    // created.
    fluid_settings_setnum(i.settings, "synth.sample-rate", static_cast<double>(rate));
    // Loud beside the sound effects, with headroom for the busiest tunes.
    fluid_settings_setnum(i.settings, "synth.gain", 0.5);
    // The mixer's thread renders; no FluidSynth threads of its own.
    fluid_settings_setint(i.settings, "synth.cpu-cores", 1);
    i.synth = new_fluid_synth(i.settings);
    if (!i.synth) return fail("FluidSynth failed to start");
    if (fluid_synth_sfload(i.synth, path.c_str(), 1) == FLUID_FAILED) return fail("SoundFont did not load");
    s->left_.resize(kChunk);
    s->right_.resize(kChunk);
    // Room for two stereo blocks. One Reset stores at most 2 * block - 1 frames, so with an empty
    // store it need not allocate while audio is being rendered.
    s->fade_.resize(4 * static_cast<size_t>(fluid_synth_get_internal_bufsize(i.synth)));
    return s;
}

Synth::~Synth() = default;

void Synth::Channel(uint8_t status, uint8_t d1, uint8_t d2) {
    fluid_synth_t* f = impl_->synth;
    int ch = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(f, ch, d1); break;
    case 0x90: fluid_synth_noteon(f, ch, d1, d2); break; // velocity 0 releases
    case 0xA0: fluid_synth_key_pressure(f, ch, d1, d2); break;
    case 0xB0: fluid_synth_cc(f, ch, d1, d2); break;
    case 0xC0: fluid_synth_program_change(f, ch, d1); break;
    case 0xD0: fluid_synth_channel_pressure(f, ch, d1); break;
    // Joins two 7-bit halves, low one first: 0 and 64 give 8192, the centre.
    case 0xE0: fluid_synth_pitch_bend(f, ch, d1 | (d2 << 7)); break;
    default: break;
    }
}

void Synth::SysEx(const uint8_t* data, size_t length) {
    // data is the message without its F0 and F7, the form FluidSynth expects. The null arguments
    // mean that no reply is wanted.
    if (length == 0 || length > 65536) return;
    fluid_synth_sysex(impl_->synth, reinterpret_cast<const char*>(data), static_cast<int>(length),
                      nullptr, nullptr, nullptr, 0);
}

void Synth::Reset() {
    fluid_synth_t* f = impl_->synth;
    // FluidSynth applies a kill at its next block: a reset before then turns
    // the kill into a release that rings on, and the fade-out would refill
    // the emptied reverb and chorus. So the kill's block is rendered first
    // (kept, to be heard), then the reset.
    fluid_synth_all_sounds_off(f, -1);
    size_t block = static_cast<size_t>(fluid_synth_get_internal_bufsize(f));
    // FluidSynth works in whole blocks and may hold the rest of one made before the kill. With a
    // block of 64 and 100 frames taken, 28 are left over, so n is 28 + 64 = 92. On an exact
    // boundary n is just one block.
    size_t n = (block - rendered_ % block) % block + block; // the buffered rest, then the kill's block
    if (fade_.size() < 2 * (fadeEnd_ - fadeAt_ + n))
        fade_.resize(2 * (fadeEnd_ - fadeAt_ + n));
    // Frames of an earlier fade-out not yet heard move to the front and the new ones follow, so
    // two resets in a row lose nothing.
    std::move(fade_.begin() + 2 * fadeAt_, fade_.begin() + 2 * fadeEnd_, fade_.begin());
    fadeEnd_ -= fadeAt_;
    fadeAt_ = 0;
    // Synthesize adds to its target, so old samples here would be heard again.
    std::fill(fade_.begin() + 2 * fadeEnd_, fade_.begin() + 2 * (fadeEnd_ + n), 0.0f);
    Synthesize(fade_.data() + 2 * fadeEnd_, n);
    fadeEnd_ += n;
    fluid_synth_system_reset(f);
}
void Synth::SoundsOff() { fluid_synth_all_sounds_off(impl_->synth, -1); }
void Synth::NotesOff() { fluid_synth_all_notes_off(impl_->synth, -1); }

void Synth::RenderAdd(float* mix, size_t frames) {
    // Stored frames come first: with 92 in store and 512 wanted, 92 are copied from fade_ and 420
    // are newly made.
    size_t m = std::min(frames, fadeEnd_ - fadeAt_);
    for (size_t k = 0; k < 2 * m; ++k) mix[k] += fade_[2 * fadeAt_ + k];
    fadeAt_ += m;
    // Rewinds once the store is empty, so that the next Reset has the whole buffer to fill.
    if (fadeAt_ == fadeEnd_) fadeAt_ = fadeEnd_ = 0;
    Synthesize(mix + 2 * m, frames - m);
}

void Synth::Synthesize(float* mix, size_t frames) {
    // Both the audible path and Reset come through here, so the count stays in step with
    // FluidSynth's block boundaries.
    rendered_ += frames;
    while (frames > 0) {
        size_t n = std::min(frames, kChunk);
        fluid_synth_write_float(impl_->synth, static_cast<int>(n), left_.data(), 0, 1, right_.data(), 0, 1);
        for (size_t k = 0; k < n; ++k) {
            mix[2 * k] += left_[k];
            mix[2 * k + 1] += right_[k];
        }
        mix += 2 * n;
        frames -= n;
    }
}

} // namespace host::audio
