// Builds small Standard MIDI Files in memory for the tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace midi_fixture {

inline void Vlq(std::vector<uint8_t>& o, uint32_t v) {
    uint8_t b[4];
    int n = 0;
    do {
        b[n++] = v & 0x7F;
        v >>= 7;
    } while (v && n < 4);
    while (n > 1) o.push_back(static_cast<uint8_t>(b[--n] | 0x80));
    o.push_back(b[0]);
}

inline void U32(std::vector<uint8_t>& o, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) o.push_back(static_cast<uint8_t>(v >> s));
}

// One track chunk from raw event bytes (delta times included).
inline std::vector<uint8_t> Track(const std::vector<uint8_t>& events) {
    std::vector<uint8_t> o = {'M', 'T', 'r', 'k'};
    U32(o, static_cast<uint32_t>(events.size()));
    o.insert(o.end(), events.begin(), events.end());
    return o;
}

inline std::vector<uint8_t> File(uint16_t format, uint16_t division,
                                 std::initializer_list<std::vector<uint8_t>> tracks) {
    std::vector<uint8_t> o = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    o.push_back(static_cast<uint8_t>(format >> 8));
    o.push_back(static_cast<uint8_t>(format));
    o.push_back(static_cast<uint8_t>(tracks.size() >> 8));
    o.push_back(static_cast<uint8_t>(tracks.size()));
    o.push_back(static_cast<uint8_t>(division >> 8));
    o.push_back(static_cast<uint8_t>(division));
    for (const auto& t : tracks) o.insert(o.end(), t.begin(), t.end());
    return o;
}

// A one-second piece: 480 ticks a quarter at 120 bpm (0.5 s a quarter);
// a program change, then one note held for two quarters, end of track at
// tick 960 = 1.0 s.
inline std::vector<uint8_t> OneSecond() {
    std::vector<uint8_t> e;
    Vlq(e, 0); e.insert(e.end(), {0xFF, 0x51, 3, 0x07, 0xA1, 0x20}); // 500000 us a quarter
    Vlq(e, 0); e.insert(e.end(), {0xC0, 0});                          // piano
    Vlq(e, 0); e.insert(e.end(), {0x90, 60, 100});
    Vlq(e, 960); e.insert(e.end(), {0x80, 60, 0});
    Vlq(e, 0); e.insert(e.end(), {0xFF, 0x2F, 0});
    return File(0, 480, {Track(e)});
}

// One channel's part for Held(): its program and the keys it holds.
struct Part {
    uint8_t channel;
    uint8_t program;
    std::vector<uint8_t> keys;
};

// Every part's keys struck at once and held for `ticks` (480 a quarter at
// 120 bpm), at the volume and reverb send the game's tunes use.
inline std::vector<uint8_t> Held(const std::vector<Part>& parts, uint32_t ticks) {
    std::vector<uint8_t> e;
    Vlq(e, 0); e.insert(e.end(), {0xFF, 0x51, 3, 0x07, 0xA1, 0x20});
    for (const Part& p : parts) {
        uint8_t c = p.channel & 0x0F;
        Vlq(e, 0); e.insert(e.end(), {static_cast<uint8_t>(0xC0 | c), p.program});
        Vlq(e, 0); e.insert(e.end(), {static_cast<uint8_t>(0xB0 | c), 7, 100});  // volume
        Vlq(e, 0); e.insert(e.end(), {static_cast<uint8_t>(0xB0 | c), 91, 60});  // reverb
        for (uint8_t k : p.keys) {
            Vlq(e, 0); e.insert(e.end(), {static_cast<uint8_t>(0x90 | c), k, 100});
        }
    }
    uint32_t delta = ticks;
    for (const Part& p : parts)
        for (uint8_t k : p.keys) {
            Vlq(e, delta); e.insert(e.end(), {static_cast<uint8_t>(0x80 | (p.channel & 0x0F)), k, 0});
            delta = 0;
        }
    Vlq(e, delta); e.insert(e.end(), {0xFF, 0x2F, 0});
    return File(0, 480, {Track(e)});
}

inline std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

} // namespace midi_fixture
