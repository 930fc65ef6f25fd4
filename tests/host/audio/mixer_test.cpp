#include "host/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using host::audio::Mixer;
using host::audio::PcmFormat;

namespace {

std::vector<int16_t> Render(Mixer& m, size_t frames) {
    std::vector<int16_t> out(frames * m.Channels());
    m.Render(out.data(), frames);
    return out;
}

std::vector<uint8_t> Le16(std::initializer_list<int16_t> v) {
    std::vector<uint8_t> o;
    for (int16_t s : v) {
        o.push_back(static_cast<uint8_t>(s & 0xFF));
        o.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
    }
    return o;
}

} // namespace

TEST(HostAudioMixer, SixteenBitMonoAtDeviceRatePlaysUnchangedOnBothSides) {
    Mixer m(8000, 2);
    auto pcm = Le16({1000, -2000, 32767, -32768});
    int id = m.CreateBuffer({8000, 16, 1}, pcm.data(), pcm.size());
    ASSERT_GT(id, 0);
    EXPECT_EQ(Render(m, 2), (std::vector<int16_t>{0, 0, 0, 0})); // not started yet
    ASSERT_TRUE(m.Play(id));
    EXPECT_EQ(Render(m, 6), (std::vector<int16_t>{1000, 1000, -2000, -2000, 32767, 32767, -32768, -32768, 0, 0, 0, 0}));
    EXPECT_FALSE(m.IsPlaying(id)); // a single play ends at the buffer's end
}

TEST(HostAudioMixer, EightBitStereoConvertsAndKeepsSides) {
    Mixer m(8000, 2);
    const uint8_t pcm[] = {128, 255, 0, 129}; // frame 0: L 0, R +127; frame 1: L -128, R +1
    int id = m.CreateBuffer({8000, 8, 2}, pcm, sizeof pcm);
    ASSERT_TRUE(m.Play(id));
    EXPECT_EQ(Render(m, 2), (std::vector<int16_t>{0, 127 * 256, -128 * 256, 256}));
}

TEST(HostAudioMixer, VoicesAddAndClamp) {
    Mixer m(8000, 1);
    auto a = Le16({20000, -20000, 100});
    auto b = Le16({20000, -20000, 200});
    int ia = m.CreateBuffer({8000, 16, 1}, a.data(), a.size());
    int ib = m.CreateBuffer({8000, 16, 1}, b.data(), b.size());
    m.Play(ia);
    m.Play(ib);
    EXPECT_EQ(Render(m, 3), (std::vector<int16_t>{32767, -32768, 300}));
}

TEST(HostAudioMixer, ResamplesToTheDeviceRate) {
    // A 11025 Hz buffer on a 44100 Hz device: four device frames per buffer
    // frame, linearly interpolated, and four times as long.
    Mixer m(44100, 1);
    auto pcm = Le16({0, 4000, 4000, 4000});
    int id = m.CreateBuffer({11025, 16, 1}, pcm.data(), pcm.size());
    m.Play(id);
    auto out = Render(m, 20);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 5), (std::vector<int16_t>{0, 1000, 2000, 3000, 4000}));
    EXPECT_NE(out[15], 0);
    EXPECT_EQ(out[16], 0); // over after 16 device frames
}

TEST(HostAudioMixer, VolumeStopPositionAndDuplicates) {
    Mixer m(8000, 1);
    auto pcm = Le16({10000, 10000, 10000, 10000});
    int id = m.CreateBuffer({8000, 16, 1}, pcm.data(), pcm.size());
    ASSERT_TRUE(m.SetVolume(id, -600)); // about half
    m.Play(id);
    auto out = Render(m, 1);
    EXPECT_NEAR(out[0], 10000 * std::pow(10.0, -600 / 2000.0), 1.0);
    m.Stop(id);
    uint32_t pos = 0;
    ASSERT_TRUE(m.GetPosition(id, pos));
    EXPECT_EQ(pos, 2u); // one 16-bit frame played
    EXPECT_EQ(Render(m, 1)[0], 0);

    int32_t v = 0;
    m.SetVolume(id, 500);
    m.GetVolume(id, v);
    EXPECT_EQ(v, 0);
    m.SetVolume(id, -20000);
    m.GetVolume(id, v);
    EXPECT_EQ(v, -10000);
    m.Play(id);
    EXPECT_EQ(Render(m, 1)[0], 0); // -10000 is silence

    // A duplicate shares the samples but plays on its own.
    m.SetVolume(id, 0);
    m.Stop(id);
    m.SetPosition(id, 0);
    int dup = m.DuplicateBuffer(id);
    ASSERT_GT(dup, 0);
    m.Play(id);
    m.Play(dup);
    EXPECT_EQ(Render(m, 1)[0], 20000);
    m.ReleaseBuffer(id);
    EXPECT_EQ(Render(m, 1)[0], 10000); // the duplicate keeps its data
    EXPECT_FALSE(m.Play(id));
}

TEST(HostAudioMixer, RefusesWhatItCannotPlay) {
    Mixer m(8000, 2);
    const uint8_t pcm[8] = {};
    EXPECT_EQ(m.CreateBuffer({8000, 24, 1}, pcm, sizeof pcm), 0);
    EXPECT_EQ(m.CreateBuffer({8000, 16, 3}, pcm, sizeof pcm), 0);
    EXPECT_EQ(m.CreateBuffer({0, 16, 1}, pcm, sizeof pcm), 0);
    EXPECT_EQ(m.CreateBuffer({8000, 16, 2}, pcm, 3), 0); // no whole frame
    EXPECT_FALSE(m.Play(0));
    EXPECT_FALSE(m.Play(12345));
    // An id stays dead after its slot is reused.
    int a = m.CreateBuffer({8000, 8, 1}, pcm, 1);
    m.ReleaseBuffer(a);
    int b = m.CreateBuffer({8000, 8, 1}, pcm, 1);
    EXPECT_NE(a, b);
    EXPECT_FALSE(m.Play(a));
    EXPECT_TRUE(m.Play(b));
}
