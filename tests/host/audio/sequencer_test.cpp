#include "host/audio/sequencer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/audio.h"
#include "tests/host/audio/midi_fixture.h"

using namespace host::audio;

namespace {

struct Notices {
    std::vector<std::pair<uint32_t, int64_t>> got;
    CompletionFn Fn() {
        return [this](uint32_t id, int64_t cookie) { got.emplace_back(id, cookie); };
    }
};

std::shared_ptr<const Smf> OneSecond() {
    auto f = midi_fixture::OneSecond();
    auto s = std::make_shared<Smf>();
    EXPECT_TRUE(ParseSmf(f.data(), f.size(), *s));
    return s;
}

void RenderFrames(MixSource& src, size_t frames, size_t block = 441) {
    std::vector<float> mix(2 * block);
    while (frames > 0) {
        size_t n = std::min(frames, block);
        src.Render(mix.data(), n);
        frames -= n;
    }
}

} // namespace

TEST(HostAudioSequencer, EndsOnItsExactFrameWithOneNotice) {
    Notices n;
    SynthSequencer seq(44100, nullptr, nullptr, n.Fn());
    uint32_t id = seq.OpenParsed(OneSecond());
    ASSERT_GT(id, 0u);
    ASSERT_TRUE(seq.Play(id, true, 0, true, 77));
    RenderFrames(seq, 44099);
    EXPECT_TRUE(n.got.empty());
    EXPECT_TRUE(seq.IsPlaying(id));
    RenderFrames(seq, 1);
    ASSERT_EQ(n.got.size(), 1u);
    EXPECT_EQ(n.got[0], std::make_pair(id, int64_t{77}));
    EXPECT_FALSE(seq.IsPlaying(id));
    RenderFrames(seq, 44100);
    EXPECT_EQ(n.got.size(), 1u);

    // From 500 ms it has half a second left.
    ASSERT_TRUE(seq.Play(id, true, 500, true, 78));
    RenderFrames(seq, 22050);
    ASSERT_EQ(n.got.size(), 2u);
    EXPECT_EQ(n.got[1].second, 78);
}

TEST(HostAudioSequencer, StopReplaceAndCloseCancelTheNotice) {
    Notices n;
    SynthSequencer seq(44100, nullptr, nullptr, n.Fn());
    uint32_t a = seq.OpenParsed(OneSecond());
    uint32_t b = seq.OpenParsed(OneSecond());
    seq.Play(a, true, 0, true, 1);
    RenderFrames(seq, 30000);
    seq.Stop(a);
    EXPECT_EQ(seq.Position(a), 30000u);
    RenderFrames(seq, 44100);
    EXPECT_TRUE(n.got.empty());

    // Resume carries on from the stop.
    seq.Play(a, false, 0, true, 2);
    RenderFrames(seq, 14100);
    ASSERT_EQ(n.got.size(), 1u);
    EXPECT_EQ(n.got[0].second, 2);

    // A new play of another device stops the first without a notice.
    n.got.clear();
    seq.Play(a, true, 0, true, 3);
    RenderFrames(seq, 20000);
    seq.Play(b, true, 0, true, 4);
    RenderFrames(seq, 44100);
    ASSERT_EQ(n.got.size(), 1u);
    EXPECT_EQ(n.got[0], std::make_pair(b, int64_t{4}));

    // A play again of the same device replaces its notice.
    n.got.clear();
    seq.Play(b, true, 0, true, 5);
    RenderFrames(seq, 20000);
    seq.Play(b, true, 0, true, 6);
    RenderFrames(seq, 44100);
    ASSERT_EQ(n.got.size(), 1u);
    EXPECT_EQ(n.got[0].second, 6);

    n.got.clear();
    seq.Play(b, true, 0, true, 7);
    RenderFrames(seq, 20000);
    EXPECT_TRUE(seq.Close(b));
    RenderFrames(seq, 44100);
    EXPECT_TRUE(n.got.empty());
    EXPECT_FALSE(seq.Play(b, true, 0, true, 8));

    // Without notify nothing is posted either.
    seq.Play(a, true, 0, false, 9);
    RenderFrames(seq, 44100);
    EXPECT_TRUE(n.got.empty());
}

TEST(HostAudioSequencer, OpensOnlyWhatTheOpenerGivesAndParses) {
    std::string dir = ::testing::TempDir();
    std::string good = dir + "h5_seq_good.mid", bad = dir + "h5_seq_bad.mid";
    {
        auto f = midi_fixture::OneSecond();
        std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), f.size());
        std::ofstream(bad, std::ios::binary) << "MThd broken";
    }
    std::vector<std::string> asked;
    SynthSequencer seq(44100, nullptr,
                       [&](std::string_view p) {
                           asked.emplace_back(p);
                           return std::fopen(std::string(p).c_str(), "rb");
                       },
                       nullptr);
    EXPECT_GT(seq.Open(good), 0u);
    EXPECT_EQ(seq.Open(bad), 0u);
    EXPECT_EQ(seq.Open(dir + "h5_missing.mid"), 0u);
    EXPECT_EQ(asked.size(), 3u);
}

// With the machine's SoundFont the piece is heard in the mix.
TEST(HostAudioSequencer, SynthesizerIsHeardInTheMix) {
    std::string sf = FindSoundFont();
    if (sf.empty()) GTEST_SKIP() << "no SoundFont installed";
    auto sys = AudioSystem::Create(false);
    ASSERT_FALSE(sys->HasDevice());
    SynthSequencer& seq = sys->StartMusic(nullptr, nullptr, true);
    ASSERT_TRUE(sys->WaitForSoundFont()) << sys->SoundFontError();
    ASSERT_TRUE(seq.HasSynth());
    EXPECT_EQ(sys->SoundFont(), sf);
    EXPECT_EQ(&sys->StartMusic(nullptr, nullptr, true), &seq); // loaded once
    uint32_t id = seq.OpenParsed(OneSecond());
    seq.Play(id, true, 0, true, 1);
    std::vector<int16_t> out(2 * 22050);
    sys->Render(out.data(), 22050);
    int peak = 0;
    for (int16_t s : out) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 500);
    // A stop silences the voices; what is left is the reverb's fading tail.
    seq.Stop(id);
    sys->Render(out.data(), 22050);
    sys->Render(out.data(), 22050);
    peak = 0;
    for (size_t i = out.size() - 2 * 4410; i < out.size(); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(out[i])));
    EXPECT_LT(peak, 50);
}

// A piece asked for while the SoundFont loads runs silently on the clock;
// when the synthesizer arrives the piece starts again from where its play
// began, and its notice comes a whole piece later.
TEST(HostAudioSequencer, APieceAskedForBeforeTheSoundFontStartsWhenItArrives) {
    std::string sf = FindSoundFont();
    if (sf.empty()) GTEST_SKIP() << "no SoundFont installed";
    for (uint32_t fromMs : {0u, 500u}) {
        SCOPED_TRACE(fromMs);
        Notices n;
        SynthSequencer seq(44100, nullptr, nullptr, n.Fn());
        EXPECT_FALSE(seq.HasSynth());
        uint32_t id = seq.OpenParsed(OneSecond());
        seq.Play(id, true, fromMs, true, 1);
        RenderFrames(seq, 11025);
        const uint64_t from = fromMs * 44100ull / 1000;
        EXPECT_EQ(seq.Position(id), from + 11025);

        seq.SetSynth(Synth::Create(44100, sf, nullptr));
        ASSERT_TRUE(seq.HasSynth());
        EXPECT_EQ(seq.Position(id), from);
        std::vector<float> mix(2 * 4410, 0.0f);
        seq.Render(mix.data(), 4410);
        float peak = 0;
        for (float v : mix) peak = std::max(peak, std::fabs(v));
        // From the start the note is heard; from 500 ms it began before.
        if (fromMs == 0) EXPECT_GT(peak, 0.01f) << "the piece's note sounds";
        else EXPECT_LT(peak, 0.001f);

        RenderFrames(seq, 44100 - from - 4410 - 1);
        EXPECT_TRUE(n.got.empty());
        RenderFrames(seq, 1);
        EXPECT_EQ(n.got.size(), 1u);

        // A second synthesizer changes nothing.
        seq.Play(id, true, 0, true, 2);
        RenderFrames(seq, 100);
        seq.SetSynth(Synth::Create(44100, sf, nullptr));
        EXPECT_EQ(seq.Position(id), 100u);
    }
}

// Music without a SoundFont to load runs silently from the start; a file
// that does not load is told once, after the loading has ended.
TEST(HostAudioSystem, WithoutALoadableSoundFontTheMusicIsSilent) {
    {
        auto sys = AudioSystem::Create(false);
        SynthSequencer& seq = sys->StartMusic(nullptr, nullptr, false);
        EXPECT_FALSE(sys->WaitForSoundFont());
        EXPECT_FALSE(seq.HasSynth());
        EXPECT_TRUE(sys->SoundFont().empty());
    }
    const std::string bad = ::testing::TempDir() + "h5_bad.sf2";
    std::ofstream(bad, std::ios::binary) << "RIFF not a SoundFont";
    ::setenv("GAME_SOUNDFONT", bad.c_str(), 1);
    {
        auto sys = AudioSystem::Create(false);
        SynthSequencer& seq = sys->StartMusic(nullptr, nullptr, true);
        EXPECT_FALSE(sys->WaitForSoundFont());
        EXPECT_FALSE(seq.HasSynth());
        EXPECT_TRUE(sys->SoundFont().empty());
        std::string why;
        EXPECT_TRUE(sys->TakeSoundFontFailure(why));
        EXPECT_FALSE(why.empty());
        EXPECT_FALSE(sys->TakeSoundFontFailure(why));
    }
    ::setenv("GAME_SOUNDFONT", "/nonexistent.sf2", 1);
    {
        auto sys = AudioSystem::Create(false);
        sys->StartMusic(nullptr, nullptr, true);
        EXPECT_EQ(sys->SoundFontError(), "no SoundFont found");
        std::string why;
        EXPECT_FALSE(sys->TakeSoundFontFailure(why));
    }
    ::unsetenv("GAME_SOUNDFONT");
    std::remove(bad.c_str());
}

namespace {

std::shared_ptr<const Smf> Parsed(const std::vector<uint8_t>& file) {
    auto s = std::make_shared<Smf>();
    EXPECT_TRUE(ParseSmf(file.data(), file.size(), *s));
    return s;
}

// Four seconds of strings, a pad and a choir: long releases.
std::shared_ptr<const Smf> Lush() {
    return Parsed(midi_fixture::Held(
        {{0, 48, {48, 55, 60, 64, 67}}, {1, 89, {36, 43, 72}}, {2, 52, {62, 69, 76}}}, 3840));
}

// A second of piano and organ.
std::shared_ptr<const Smf> Plain() {
    return Parsed(midi_fixture::Held({{0, 0, {60, 64, 67}}, {3, 16, {48}}}, 960));
}

std::vector<float> Record(MixSource& src, size_t frames) {
    std::vector<float> out(2 * frames, 0.0f);
    for (size_t done = 0; done < frames; done += 441)
        src.Render(out.data() + 2 * done, std::min<size_t>(441, frames - done));
    return out;
}

struct Level {
    double peak = 0, rms = 0;
};

// Peak and RMS from frame `from` on.
Level Measure(const std::vector<float>& v, size_t from = 0) {
    Level l;
    double sum = 0;
    for (size_t k = 2 * from; k < v.size(); ++k) {
        l.peak = std::max(l.peak, static_cast<double>(std::fabs(v[k])));
        sum += static_cast<double>(v[k]) * v[k];
    }
    l.rms = std::sqrt(sum / static_cast<double>(v.size() - 2 * from));
    return l;
}

} // namespace

// After a tune change the new tune sounds as it does on a synthesizer that
// was only idle as long (the chorus sweeps on with time): nothing of the old
// tune rings on, nor is the new one louder. The first 5 ms hold the old
// voices' fade-out.
TEST(HostAudioSequencer, ATuneChangeLeavesNothingOfTheOldTune) {
    std::string sf = FindSoundFont();
    if (sf.empty()) GTEST_SKIP() << "no SoundFont installed";
    struct Case {
        const char* name;
        bool stopFirst;
        size_t gap; // frames rendered between the stop and the new play
    } cases[] = {
        {"a play over the old tune", false, 0},
        {"a stop, a pause, a play", true, 4410},
    };
    constexpr size_t kOld = 2 * 44100, kNew = 44100, kFade = 220;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SynthSequencer fresh(44100, Synth::Create(44100, sf, nullptr), nullptr, nullptr);
        SynthSequencer used(44100, Synth::Create(44100, sf, nullptr), nullptr, nullptr);
        ASSERT_TRUE(fresh.HasSynth() && used.HasSynth());

        Record(fresh, kOld + c.gap);
        fresh.Play(fresh.OpenParsed(Plain()), true, 0, false, 0);
        Level want = Measure(Record(fresh, kNew), kFade);

        uint32_t old = used.OpenParsed(Lush());
        used.Play(old, true, 0, false, 0);
        EXPECT_GT(Measure(Record(used, kOld)).peak, 0.1);
        if (c.stopFirst) used.Stop(old);
        Record(used, c.gap);
        used.Play(used.OpenParsed(Plain()), true, 0, false, 0);
        Level got = Measure(Record(used, kNew), kFade);

        EXPECT_NEAR(got.peak, want.peak, 0.02 * want.peak);
        EXPECT_NEAR(got.rms, want.rms, 0.02 * want.rms);
    }
}
