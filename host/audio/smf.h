// Standard MIDI File reader (formats 0 and 1). The file is outside input:
// every length, count and varying-length number is checked against what
// remains, and the total is bounded.
//
// The result is one list of events of all tracks, merged in time order
// (stable: equal ticks keep file order, track by track), each with its time
// in microseconds from the tempo map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace host::audio {

struct SmfEvent {
    enum Kind : uint8_t {
        Channel, // status, data1, data2 (data2 unused for 2-byte messages)
        SysEx,   // payload in Smf::sysex [data, data + length), without F0 and the closing F7
        Tempo,   // data = microseconds per quarter note
    };
    uint64_t tick = 0;
    uint64_t micros = 0;
    uint16_t track = 0;
    Kind kind = Channel;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint32_t data = 0;   // tempo, or sysex offset
    uint32_t length = 0; // sysex length
};

struct Smf {
    uint16_t format = 0;
    uint16_t trackCount = 0;
    int16_t division = 0;        // > 0 ticks per quarter; < 0 SMPTE (-fps << 8 | ticks per frame)
    std::vector<SmfEvent> events; // merged, in time order
    std::vector<uint8_t> sysex;
    uint64_t endTick = 0;   // the latest end of any track
    uint64_t endMicros = 0; // the length of the piece
};

// Limits of the reader.
constexpr size_t kSmfMaxBytes = 16u << 20;
constexpr size_t kSmfMaxEvents = 2u << 20;
constexpr uint16_t kSmfMaxTracks = 1024;

// Parses a whole file. False (with a short reason) when it is not a
// Standard MIDI File of format 0 or 1 or breaks a limit.
bool ParseSmf(const uint8_t* data, size_t size, Smf& out, std::string* error = nullptr);

// Reads an open file from its current position to the end (at most
// kSmfMaxBytes) and parses it.
bool ReadSmf(std::FILE* f, Smf& out, std::string* error = nullptr);

} // namespace host::audio
