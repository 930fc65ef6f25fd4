#include "host/audio/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace host::audio;

namespace {

// Renders `frames` in blocks of `block`; the peak from frame `from` on.
double Peak(Synth& s, size_t frames, size_t block, size_t from = 0) {
    std::vector<float> out(2 * frames, 0.0f);
    for (size_t done = 0; done < frames; done += block)
        s.RenderAdd(out.data() + 2 * done, std::min(block, frames - done));
    double peak = 0;
    for (size_t k = 2 * from; k < out.size(); ++k) peak = std::max(peak, static_cast<double>(std::fabs(out[k])));
    return peak;
}

} // namespace

// Whatever came before it, a reset leaves silence: no voice rings on in its
// release, no reverb or chorus of the old sound (FluidSynth's reverb keeps a
// faint trace, some 40 dB down). Only the first few milliseconds hold the
// voices' fade-out, so the old sound does not stop with a click. Strings and
// a choir with full chorus ring the longest.
TEST(HostAudioSynth, ResetEndsInSilenceAfterAShortFade) {
    std::string sf = FindSoundFont();
    if (sf.empty()) GTEST_SKIP() << "no SoundFont installed";
    struct Case {
        const char* name;
        void (*before)(Synth&);
        size_t block; // render block size
    } cases[] = {
        {"a reset", [](Synth&) {}, 441},
        {"sounds off, then a reset", [](Synth& s) { s.SoundsOff(); }, 441},
        {"notes off, then a reset", [](Synth& s) { s.NotesOff(); }, 441},
        {"two resets", [](Synth& s) { s.Reset(); }, 441},
        {"a reset in a block of 64 frames", [](Synth&) {}, 64},
        {"a reset rendered a frame at a time", [](Synth&) {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Synth::Create(44100, sf, nullptr);
        ASSERT_TRUE(s);
        for (uint8_t ch : {0, 1}) {
            s->Channel(0xC0 | ch, ch ? 52 : 48, 0);
            s->Channel(0xB0 | ch, 91, 60);
            s->Channel(0xB0 | ch, 93, 127);
            for (uint8_t k : {55, 60, 64, 67}) s->Channel(0x90 | ch, k, 110);
        }
        EXPECT_GT(Peak(*s, 44100 + 17, c.block), 0.1);
        c.before(*s);
        s->Reset();
        EXPECT_GT(Peak(*s, 64, c.block), 0.01) << "the old sound stops dead";
        EXPECT_LT(Peak(*s, 4410, c.block, 220 - 64), 0.01);
    }
}
