/*
 * Reads a Standard MIDI File from memory into one time-ordered event list. ReadSmf gathers the
 * bytes and ParseSmf checks the header, then hands each track chunk to ReadTrack, which appends
 * its events with absolute ticks. Only when all tracks are in are the events sorted and their
 * ticks turned into microseconds, since a tempo change in one track affects the others. A broken
 * rule ends the parse with false and a reason; the output may then be partly filled.
 */
#include "host/audio/smf.h"

#include <algorithm>
#include <cstring>

namespace host::audio {

namespace {

// A bounded cursor over bytes it does not own. at_ never passes n_, so Left() cannot wrap below
// zero, and the length checks depend on that.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    size_t Left() const { return n_ - at_; }
    size_t At() const { return at_; }
    bool Byte(uint8_t& b) {
        if (at_ >= n_) return false;
        b = p_[at_++];
        return true;
    }
    bool Peek(uint8_t& b) const {
        if (at_ >= n_) return false;
        b = p_[at_];
        return true;
    }
    bool U16(uint16_t& v) {
        if (Left() < 2) return false;
        v = static_cast<uint16_t>((p_[at_] << 8) | p_[at_ + 1]);
        at_ += 2;
        return true;
    }
    bool U32(uint32_t& v) {
        if (Left() < 4) return false;
        // The casts come before the shifts because a byte of 0x80 or more shifted by 24 would
        // overflow a signed int.
        v = (static_cast<uint32_t>(p_[at_]) << 24) | (static_cast<uint32_t>(p_[at_ + 1]) << 16) |
            (static_cast<uint32_t>(p_[at_ + 2]) << 8) | p_[at_ + 3];
        at_ += 4;
        return true;
    }
    bool Tag(char tag[4]) {
        if (Left() < 4) return false;
        std::memcpy(tag, p_ + at_, 4);
        at_ += 4;
        return true;
    }
    // Varying-length number: at most four bytes (28 bits).
    bool Vlq(uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!Byte(b)) return false;
            // Seven bits a byte, highest first; a set top bit means another follows. 0x81 0x48
            // gives (1 << 7) | 0x48 = 200. A fourth byte that still asks for more is an error.
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool Skip(size_t n) {
        if (Left() < n) return false;
        at_ += n;
        return true;
    }
    const uint8_t* Here() const { return p_ + at_; }

private:
    const uint8_t* p_;
    size_t n_;
    size_t at_ = 0;
};

bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// Reads one track's events into out; end is the tick of its end.
bool ReadTrack(Reader r, uint16_t track, Smf& smf, uint64_t& end, std::string* error) {
    uint64_t tick = 0;
    uint8_t running = 0;
    while (r.Left() > 0) {
        uint32_t delta;
        if (!r.Vlq(delta)) return Fail(error, "bad delta time");
        tick += delta;
        // Keeping ticks within 32 bits keeps the time conversion in ParseSmf within 64: the
        // largest product there, tick * 1001000000, is about 4.3e18.
        if (tick > 0xFFFFFFFFull) return Fail(error, "piece too long");
        uint8_t b;
        // Looks without consuming, since the byte may already be data. After 90 3C 40, a following
        // delta and 3E 40 form another 0x90 message, and 3E must still be there to be read as
        // data1.
        if (!r.Peek(b)) return Fail(error, "track ends inside an event");
        uint8_t status;
        if (b & 0x80) {
            r.Byte(status);
        } else {
            if (!running) return Fail(error, "data byte without a status");
            status = running;
        }
        if (smf.events.size() >= kSmfMaxEvents) return Fail(error, "too many events");
        SmfEvent e;
        e.tick = tick;
        e.track = track;
        if (status < 0xF0) {
            running = status;
            e.kind = SmfEvent::Channel;
            e.status = status;
            uint8_t hi = status & 0xF0;
            // Program change and channel pressure carry one data byte, the other channel messages
            // two. Reading a wrong count would shift everything after it in the track.
            int count = (hi == 0xC0 || hi == 0xD0) ? 1 : 2;
            if (!r.Byte(e.data1) || (e.data1 & 0x80)) return Fail(error, "bad channel message");
            if (count == 2 && (!r.Byte(e.data2) || (e.data2 & 0x80)))
                return Fail(error, "bad channel message");
            smf.events.push_back(e);
        } else if (status == 0xF0 || status == 0xF7) {
            // Running status is kept across system and meta events: files
            // that lean on it still play, and no valid file is harmed.
            uint32_t len;
            if (!r.Vlq(len) || len > r.Left()) return Fail(error, "bad system exclusive");
            // A 0xF7 packet is stepped over without being stored; a 0xF0 message is kept.
            if (status == 0xF0) {
                uint32_t payload = len;
                if (payload > 0 && r.Here()[payload - 1] == 0xF7) --payload;
                e.kind = SmfEvent::SysEx;
                // An offset rather than a pointer, because sysex grows as tracks are read and may
                // move in memory.
                e.data = static_cast<uint32_t>(smf.sysex.size());
                e.length = payload;
                smf.sysex.insert(smf.sysex.end(), r.Here(), r.Here() + payload);
                smf.events.push_back(e);
            }
            // Skips the full length, including a closing F7 left out of the payload.
            r.Skip(len);
        } else if (status == 0xFF) {
            uint8_t type;
            uint32_t len;
            if (!r.Byte(type) || !r.Vlq(len) || len > r.Left()) return Fail(error, "bad meta event");
            const uint8_t* d = r.Here();
            r.Skip(len);
            // Ends the track at once; bytes after this event in the chunk are ignored.
            if (type == 0x2F) {
                end = tick;
                return true;
            }
            if (type == 0x51 && len >= 3) {
                e.kind = SmfEvent::Tempo;
                // Three bytes, highest first: 07 A1 20 is 500000 microseconds per quarter note, or
                // 120 bpm.
                e.data = (static_cast<uint32_t>(d[0]) << 16) | (d[1] << 8) | d[2];
                // With a tempo of zero, time would stand still until the next change.
                if (e.data == 0) e.data = 1;
                smf.events.push_back(e);
            }
        } else {
            return Fail(error, "bad status byte");
        }
    }
    end = tick; // no end-of-track event: the track ends with its last event
    return true;
}

} // namespace

bool ParseSmf(const uint8_t* data, size_t size, Smf& out, std::string* error) {
    out = Smf{};
    if (!data || size > kSmfMaxBytes) return Fail(error, "file too large");
    Reader r(data, size);
    char tag[4];
    uint32_t len;
    if (!r.Tag(tag) || std::memcmp(tag, "MThd", 4) != 0 || !r.U32(len) || len < 6 || len > r.Left())
        return Fail(error, "not a MIDI file");
    // A separate reader for the header fields, so a header longer than 6 bytes is accepted and its
    // extra bytes are skipped. The three reads cannot fail, as len is at least 6.
    Reader h(r.Here(), len);
    uint16_t format, tracks, division;
    h.U16(format);
    h.U16(tracks);
    h.U16(division);
    r.Skip(len);
    if (format > 1) return Fail(error, "unsupported MIDI file format");
    if (tracks == 0 || tracks > kSmfMaxTracks) return Fail(error, "bad track count");
    if (division == 0) return Fail(error, "bad time division");
    // The top bit marks SMPTE time: the high byte is the negated frame rate, the low byte the
    // ticks per frame. 0xE728 is -25 and 40, which makes 1000 ticks a second.
    if (division & 0x8000) {
        int fps = -static_cast<int8_t>(division >> 8);
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || (division & 0xFF) == 0)
            return Fail(error, "bad time division");
    }
    out.format = format;
    out.trackCount = tracks;
    out.division = static_cast<int16_t>(division);

    uint16_t found = 0;
    while (found < tracks) {
        if (!r.Tag(tag) || !r.U32(len) || len > r.Left()) return Fail(error, "truncated MIDI file");
        if (std::memcmp(tag, "MTrk", 4) == 0) {
            uint64_t end = 0;
            // The track gets its own reader limited to the chunk, so a damaged track cannot run
            // into the next one. The outer reader moves on by len below, wherever the track
            // stopped.
            if (!ReadTrack(Reader(r.Here(), len), found, out, end, error)) return false;
            out.endTick = std::max(out.endTick, end);
            ++found;
        }
        r.Skip(len); // chunks of other kinds are skipped
    }

    // Merge: the events were appended track by track, so a stable sort keeps
    // file order among equal ticks.
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const SmfEvent& a, const SmfEvent& b) { return a.tick < b.tick; });

    // Tick -> microseconds through the tempo map (120 bpm until the first tempo).
    const bool smpte = division & 0x8000;
    uint64_t tempo = 500000, baseTick = 0, baseMicros = 0;
    auto at = [&](uint64_t tick) -> uint64_t {
        if (smpte) {
            int fps = -static_cast<int8_t>(division >> 8);
            uint64_t perFrame = division & 0xFF;
            // 29 stands for 29.97 frames a second.
            if (fps == 29) return tick * 1001000000ull / (perFrame * 30000ull);
            return tick * 1000000ull / (perFrame * static_cast<uint64_t>(fps));
        }
        // Counts from the last tempo change. At 480 ticks per quarter, tick 960 is 1000000
        // microseconds at the starting tempo; if the tempo becomes 250000 there, tick 1440 is
        // 1000000 + 480 * 250000 / 480 = 1250000.
        return baseMicros + (tick - baseTick) * tempo / division;
    };
    for (SmfEvent& e : out.events) {
        // A tempo event is timed under the old tempo before its own takes over. Sorted order keeps
        // tick from falling below baseTick.
        e.micros = at(e.tick);
        if (e.kind == SmfEvent::Tempo && !smpte) {
            baseMicros = e.micros;
            baseTick = e.tick;
            tempo = e.data;
        }
    }
    if (!out.events.empty()) out.endTick = std::max(out.endTick, out.events.back().tick);
    out.endMicros = at(out.endTick);
    return true;
}

// The file is left open for the caller to close.
bool ReadSmf(std::FILE* f, Smf& out, std::string* error) {
    out = Smf{};
    if (!f) return Fail(error, "no file");
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    for (;;) {
        size_t n = std::fread(buf, 1, sizeof buf, f);
        if (n == 0) break;
        // Tested before the bytes are added, so the buffer never holds more than the limit.
        if (bytes.size() + n > kSmfMaxBytes) return Fail(error, "file too large");
        bytes.insert(bytes.end(), buf, buf + n);
    }
    // fread returns 0 at the end and on an error alike; this tells them apart.
    if (std::ferror(f)) return Fail(error, "read error");
    return ParseSmf(bytes.data(), bytes.size(), out, error);
}

} // namespace host::audio
