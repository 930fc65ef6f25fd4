/*
 * Byte vectors built with the midi_fixture helpers go through ParseSmf, which either fills an Smf
 * or refuses them. Event bytes follow a Vlq delta, Track makes a chunk of them and File puts the
 * header in front. The tests then read back one event list merged from all tracks, with ticks
 * turned into microseconds by the tempo in force.
 */
#include "host/audio/smf.h"

#include <gtest/gtest.h>

#include "tests/host/audio/midi_fixture.h"

using host::audio::ParseSmf;
using host::audio::Smf;
using host::audio::SmfEvent;
using namespace midi_fixture;

TEST(HostAudioSmf, OneSecondPieceWithTempoAndRunningStatus) {
    Smf s;
    auto f = OneSecond();
    ASSERT_TRUE(ParseSmf(f.data(), f.size(), s));
    EXPECT_EQ(s.endTick, 960u);
    EXPECT_EQ(s.endMicros, 1000000u);
    ASSERT_EQ(s.events.size(), 4u);
    EXPECT_EQ(s.events[3].status, 0x80);
    EXPECT_EQ(s.events[3].micros, 1000000u);

    // Running status, a tempo change half way, and a second track merged in.
    std::vector<uint8_t> t0, t1;
    Vlq(t0, 480); t0.insert(t0.end(), {0xFF, 0x51, 3, 0x0F, 0x42, 0x40}); // 1 s a quarter from tick 480
    Vlq(t0, 480); t0.insert(t0.end(), {0xFF, 0x2F, 0});
    Vlq(t1, 0); t1.insert(t1.end(), {0x91, 60, 90});
    Vlq(t1, 720); t1.insert(t1.end(), {62, 90});                       // running status
    Vlq(t1, 0); t1.insert(t1.end(), {0xF0, 3, 0x7E, 0x7F, 0xF7});     // sysex
    Vlq(t1, 0); t1.insert(t1.end(), {64, 0});                          // running status kept past it
    auto g = File(1, 480, {Track(t0), Track(t1)});
    // s still holds the four events of the first parse, so the count of five below also shows that
    // ParseSmf replaces old content.
    ASSERT_TRUE(ParseSmf(g.data(), g.size(), s));
    ASSERT_EQ(s.events.size(), 5u);
    // The order is note 60 at tick 0, the tempo at 480, then note 62, the sysex and note 64 at
    // 720. A note-on with velocity 0 keeps its status 0x91 and does not become a note-off.
    EXPECT_EQ(s.events[4].status, 0x91);
    EXPECT_EQ(s.events[4].data1, 64);
    EXPECT_EQ(s.events[1].kind, SmfEvent::Tempo);
    EXPECT_EQ(s.events[2].data1, 62);
    EXPECT_EQ(s.events[2].micros, 500000u + 500000u); // 240 ticks at 1 s a quarter
    EXPECT_EQ(s.events[3].kind, SmfEvent::SysEx);
    EXPECT_EQ(s.events[3].length, 2u); // F0 and F7 are not part of the payload
    // 480 ticks at the default 500000 us a quarter, then 480 at 1000000.
    EXPECT_EQ(s.endMicros, 1500000u);
}

TEST(HostAudioSmf, RefusesBrokenFiles) {
    auto good = OneSecond();
    std::vector<uint8_t> noStatus, badVlq, longSysex, bigChunk;
    Vlq(noStatus, 0); noStatus.insert(noStatus.end(), {60, 100});
    badVlq = {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100};
    Vlq(longSysex, 0); longSysex.insert(longSysex.end(), {0xF0, 0x7F, 1});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not a header", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
        {"format 2", File(2, 480, {Track({0, 0xFF, 0x2F, 0})})},
        {"no tracks", File(0, 480, {})},
        {"division 0", File(0, 0, {Track({0, 0xFF, 0x2F, 0})})},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 3)},
        {"data without status", File(0, 480, {Track(noStatus)})},
        {"five-byte delta", File(0, 480, {Track(badVlq)})},
        {"sysex past the track", File(0, 480, {Track(longSysex)})},
        {"bad status", File(0, 480, {Track({0, 0xF4, 0})})},
    };
    for (const Case& c : cases) {
        Smf s;
        std::string why;
        EXPECT_FALSE(ParseSmf(c.bytes.data(), c.bytes.size(), s, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    // A track count past the chunks that follow is a truncated file too.
    auto two = good;
    // Byte 11 is the low byte of the track count, after the 4-byte tag, 4-byte length and 2-byte
    // format.
    two[11] = 2;
    Smf s;
    EXPECT_FALSE(ParseSmf(two.data(), two.size(), s));
}
