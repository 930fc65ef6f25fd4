// The music: a small composer (chord progression, bass, harmony, melody
// and drums) writing Standard MIDI Files that loop seamlessly.
#include <algorithm>
#include <cmath>
#include <map>

#include "assets/audio.h"
#include "assets/image.h"

namespace assets {

namespace {

// Note times are integer fractions of this, and the divisors used here (2, 3 and 4) all go in
// exactly: 480 / 4 = 120 ticks for a sixteenth. A divisor that left a remainder would make the
// notes drift off the beat.
constexpr int kPpq = 480;
constexpr int kBar = 4 * kPpq;

// Ticks count from the start of the tune, not from the bar. TrackBytes takes the channel for the
// status bytes from the Part that holds the note.
struct NoteEv {
    int tick, len, ch, key, vel;
};

struct Part {
    int ch, program, volume, pan, reverb;
    std::vector<NoteEv> notes;
};

// MIDI variable-length number: seven bits per byte, high bit set on all but the last. The groups
// come out lowest first, so they are stacked in tmp and written back reversed: 480 becomes 0x83
// 0x60. Five bytes hold any 32-bit value, and 0 still writes one byte.
void Var(std::vector<uint8_t>& b, uint32_t v) {
    uint8_t tmp[5];
    int n = 0;
    tmp[n++] = v & 0x7F;
    while (v >>= 7) tmp[n++] = 0x80 | (v & 0x7F);
    while (n) b.push_back(tmp[--n]);
}

// The id must supply four characters. The length is big-endian and counts the data alone, without
// the eight header bytes.
std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> c(id, id + 4);
    uint32_t n = uint32_t(data.size());
    for (int i = 3; i >= 0; --i) c.push_back(uint8_t(n >> (8 * i)));
    c.insert(c.end(), data.begin(), data.end());
    return c;
}

// One track: events sorted by time, note-offs before note-ons at a tick.
std::vector<uint8_t> TrackBytes(const std::string& name, const Part* part, int bpm, int endTick) {
    // order ranks events that share a tick: set-up messages 0 to 4, note-offs 5, note-ons 10.
    struct Ev {
        int tick, order;
        std::vector<uint8_t> bytes;
    };
    std::vector<Ev> ev;
    // The length is written as a single byte, which is a valid variable-length number only for
    // names under 128 bytes.
    std::vector<uint8_t> nm = {0xFF, 0x03, uint8_t(name.size())};
    nm.insert(nm.end(), name.begin(), name.end());
    ev.push_back({0, 0, nm});
    // A null part asks for the track that holds tempo and time signature instead of notes.
    if (!part) {
        // Microseconds per quarter note, stored in three bytes: 128 bpm gives 468750, or 07 27 0E.
        // bpm must be at least 4 for the value to fit 24 bits.
        uint32_t us = uint32_t(60000000 / bpm);
        ev.push_back({0, 1, {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)}});
        // The denominator is a power of two, so 4, 2 means 4/4.
        ev.push_back({0, 2, {0xFF, 0x58, 0x04, 4, 2, 24, 8}});
    } else {
        uint8_t c = uint8_t(part->ch);
        ev.push_back({0, 1, {uint8_t(0xB0 | c), 7, uint8_t(part->volume)}});
        ev.push_back({0, 2, {uint8_t(0xB0 | c), 10, uint8_t(part->pan)}});
        ev.push_back({0, 3, {uint8_t(0xB0 | c), 91, uint8_t(part->reverb)}});
        // Channel 9, counting from 0, is General MIDI's drum channel, where the key picks the
        // instrument, so no program is sent.
        if (part->ch != 9) ev.push_back({0, 4, {uint8_t(0xC0 | c), uint8_t(part->program)}});
        for (const NoteEv& n : part->notes) {
            // Notes are cut at the end of the tune so that none rings past the loop point. Those
            // left with no length are dropped.
            int end = std::min(n.tick + n.len, endTick);
            if (n.tick >= endTick || end <= n.tick) continue;
            ev.push_back({n.tick, 10, {uint8_t(0x90 | c), uint8_t(n.key), uint8_t(n.vel)}});
            ev.push_back({end, 5, {uint8_t(0x80 | c), uint8_t(n.key), 0}});
        }
    }
    // If a note-on came before the note-off of the same key at that tick, the off would silence
    // the new note. Chords held from bar to bar share such keys.
    std::stable_sort(ev.begin(), ev.end(), [](const Ev& a, const Ev& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
    std::vector<uint8_t> d;
    int now = 0;
    for (const Ev& e : ev) {
        // Each event stores the distance from the one before, so the list must be sorted by now or
        // the difference would go negative.
        Var(d, uint32_t(e.tick - now));
        now = e.tick;
        d.insert(d.end(), e.bytes.begin(), e.bytes.end());
    }
    // The end mark sits at endTick even when the last note stops earlier, which gives all tracks
    // the same length and keeps the loop in time.
    Var(d, uint32_t(endTick - now));
    d.insert(d.end(), {0xFF, 0x2F, 0x00});
    return Chunk("MTrk", d);
}

struct Style {
    std::string file, title;
    int bpm, bars, root;      // root: MIDI note of the key's tonic (around C4)
    bool minor;
    std::vector<int> prog;    // chord degree per bar, repeated over the tune
    int lead, pad, bass;      // General MIDI programs
    int drums;                // 0 none, 1 light, 2 rock, 3 march, 4 fast, 5 soft
    int bassStyle;            // 0 roots, 1 octaves, 2 walking, 3 pulse
    int padStyle;             // 0 held chords, 1 arpeggio, 2 off-beat stabs
    int density;              // melody notes: 0 sparse .. 3 busy
    uint64_t seed;
    double mix = 1.0;  // scales every part's volume, to even out the tunes' loudness
};

const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

// Degrees run on through the octaves in both directions. Below zero the division has to round
// down: degree -1 gives oct -1 and d 6, the seventh step of the octave below, which in major is
// root - 1.
int ScaleNote(const Style& s, int degree) {
    const int* sc = s.minor ? kMinor : kMajor;
    int oct = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    int d = degree - oct * 7;
    return s.root + 12 * oct + sc[d];
}

// A triad built by skipping every other scale step, so the key decides whether it is major or
// minor. In C major (root 60) degree 4 gives 67, 71, 74.
std::vector<int> Chord(const Style& s, int deg) { return {ScaleNote(s, deg), ScaleNote(s, deg + 2), ScaleNote(s, deg + 4)}; }

// Lays down harmony, bass and drums bar by bar, then the melody over the same chords, and finally
// packs the parts into one file. The rhythms and contours are drawn from one generator, so an
// extra draw ahead of them changes the tune a seed gives.
Tune Compose(const Style& s) {
    Rng rng(s.seed);
    const int end = s.bars * kBar;
    auto vol = [&](int v) { return std::clamp(int(std::lround(v * s.mix)), 1, 127); };
    Part lead{0, s.lead, vol(100), 64, 40, {}}, pad{1, s.pad, vol(72), 44, 60, {}}, bass{2, s.bass, vol(96), 64, 20, {}},
        drum{9, 0, vol(90), 64, 30, {}};
    Part counter{3, s.pad, vol(60), 88, 60, {}};
    // The progression wraps around and must not be empty. When bars is a multiple of its length,
    // the bar after the last has the first chord again, as the walking bass needs for the loop.
    auto deg = [&](int bar) { return s.prog[bar % s.prog.size()]; };
    for (int bar = 0; bar < s.bars; ++bar) {
        int t0 = bar * kBar;
        std::vector<int> ch = Chord(s, deg(bar));
        // harmony
        if (s.padStyle == 0) {
            for (int k : ch) pad.notes.push_back({t0, kBar, 1, k, 58});
        } else if (s.padStyle == 1) {
            // Eight eighth notes: the triad, the triad an octave up, then its first two notes
            // again. Notes on the beat are louder.
            for (int i = 0; i < 8; ++i) pad.notes.push_back({t0 + i * kPpq / 2, kPpq / 2, 1, ch[i % 3] + (i >= 3 && i < 6 ? 12 : 0), 54 + (i % 2 ? 0 : 8)});
        } else {
            for (int i = 0; i < 4; ++i)
                for (int k : ch) pad.notes.push_back({t0 + i * kPpq + kPpq / 2, kPpq / 3, 1, k, 60});
        }
        // bass
        int r = ch[0] - 24;
        switch (s.bassStyle) {
        case 0:
            for (int i = 0; i < 4; ++i) bass.notes.push_back({t0 + i * kPpq, kPpq - 40, 2, i == 2 ? ch[2] - 24 : r, 92});
            break;
        case 1:
            for (int i = 0; i < 8; ++i) bass.notes.push_back({t0 + i * kPpq / 2, kPpq / 2 - 30, 2, r + (i % 2 ? 12 : 0), i % 2 ? 80 : 98});
            break;
        case 2: {
            int next = Chord(s, deg(bar + 1))[0] - 24;
            // The fourth beat lies a semitone from the next bar's root, on the side the line comes
            // from. With root 65 in major, going from degree 0 to 5, the bar is 41, 45, 48, 49 and
            // leads to 50.
            int walk[4] = {r, ch[1] - 24, ch[2] - 24, next + (next > r ? -1 : 1)};
            for (int i = 0; i < 4; ++i) bass.notes.push_back({t0 + i * kPpq, kPpq - 30, 2, walk[i], 90});
            break;
        }
        default:
            for (int i = 0; i < 16; ++i) bass.notes.push_back({t0 + i * kPpq / 4, kPpq / 4 - 20, 2, r, i % 4 ? 74 : 100});
        }
        // drums
        auto hit = [&](int t, int key, int vel) { drum.notes.push_back({t0 + t, 60, 9, key, vel}); };
        switch (s.drums) {
        case 1:
            for (int i = 0; i < 4; ++i) hit(i * kPpq, 42, 50);
            hit(0, 36, 70);
            hit(2 * kPpq + kPpq / 2, 36, 55);
            hit(kPpq, 37, 50);
            hit(3 * kPpq, 37, 50);
            break;
        case 2:
            for (int i = 0; i < 8; ++i) hit(i * kPpq / 2, 42, i % 2 ? 55 : 75);
            hit(0, 36, 100);
            hit(kPpq * 3 / 2, 36, 80);
            hit(2 * kPpq, 36, 95);
            hit(kPpq, 38, 95);
            hit(3 * kPpq, 38, 95);
            if (bar % 4 == 3) hit(3 * kPpq + kPpq / 2, 38, 80), hit(3 * kPpq + 3 * kPpq / 4, 38, 90);
            break;
        case 3:
            for (int i = 0; i < 4; ++i) hit(i * kPpq, i % 2 ? 38 : 36, 90);
            for (int i = 0; i < 4; ++i) hit(i * kPpq + kPpq * 3 / 4, 38, 55);
            if (bar % 2 == 1) hit(3 * kPpq, 47, 90), hit(3 * kPpq + kPpq / 2, 45, 90);
            break;
        case 4:
            for (int i = 0; i < 16; ++i) hit(i * kPpq / 4, 42, i % 2 ? 50 : 72);
            // Kick on every beat; half a beat later comes a snare after the second and fourth, a
            // softer kick after the others.
            for (int i = 0; i < 4; ++i) hit(i * kPpq, 36, 100), hit(i * kPpq + kPpq / 2, i % 2 ? 38 : 36, i % 2 ? 100 : 80);
            break;
        case 5:  // soft: brushed ride and a low kick
            for (int i = 0; i < 4; ++i) hit(i * kPpq, 59, i == 0 ? 50 : 36);
            hit(0, 35, 55);
            hit(2 * kPpq + kPpq / 2, 70, 30);
            break;
        default: break;
        }
        if (s.drums && s.drums != 5 && bar % 8 == 0) hit(0, 49, 80);
        // A fill on the last beat leads back into the loop.
        if (s.drums && s.drums != 5 && bar == s.bars - 1)
            for (int i = 0; i < 4; ++i) hit(3 * kPpq + i * kPpq / 4, i < 2 ? 38 : 45 - 2 * i, 70 + 8 * i);
    }
    // melody: phrases of four bars in an A A' B A form over the whole tune
    const int phraseBars = 4;
    std::vector<std::vector<std::pair<int, int>>> motifs;  // per bar: (offset, length)
    // Picks one bar's rhythm as (offset, length) pairs in ticks. Patterns count sixteenths and
    // each must add up to 16, or the bar would have a hole or run into the next.
    auto rhythm = [&](int density) {
        std::vector<std::pair<int, int>> r;
        static const std::vector<std::vector<int>> pats = {
            {4, 4, 8}, {8, 8}, {4, 4, 4, 4}, {6, 2, 4, 4}, {2, 2, 4, 8}, {4, 2, 2, 4, 4}, {2, 2, 2, 2, 4, 4}, {3, 3, 2, 4, 4}, {2, 2, 2, 2, 2, 2, 4}};
        // Density slides a window over the list, which runs roughly from sparse to busy: 0 picks
        // from entries 0 to 3, 1 from 2 to 5, 3 from 6 to 8. The limits keep the index inside the
        // list.
        int lo = std::min(density * 2, int(pats.size()) - 3), hi = std::min(lo + 3, int(pats.size()) - 1);
        const std::vector<int>& p = pats[size_t(rng.Int(lo, hi))];
        int t = 0;
        for (int d : p) {
            r.push_back({t * kPpq / 4, d * kPpq / 4});
            t += d;
        }
        return r;
    };
    std::vector<std::vector<std::pair<int, int>>> A, B;
    for (int i = 0; i < phraseBars; ++i) A.push_back(rhythm(s.density));
    for (int i = 0; i < phraseBars; ++i) B.push_back(rhythm(std::max(0, s.density - 1)));
    std::vector<int> contourA, contourB;
    // Mostly steps, some skips, rarely a held note.
    static const int kSteps[] = {-2, -1, -1, 1, 1, 2, -1, 1, 3, -3, 0, 2};
    // One step per note of a phrase. Four bars of at most seven notes need 28, so 32 are enough
    // without repeating. Some of B's steps are doubled for wider leaps.
    for (int i = 0; i < 32; ++i) contourA.push_back(kSteps[rng.Int(0, 11)]), contourB.push_back(kSteps[rng.Int(0, 11)] * (rng.Chance(0.3) ? 2 : 1));
    int cur = 7;  // degree, about an octave over the root
    int phrases = s.bars / phraseBars;
    for (int ph = 0; ph < phrases; ++ph) {
        // A tune of 24 bars has six phrases and so runs A A' B A A A'.
        int form = ph % 4;  // 0 A, 1 A', 2 B, 3 A
        const auto& rh = form == 2 ? B : A;
        const auto& co = form == 2 ? contourB : contourA;
        int ci = 0;
        // A phrases start again from the same degree so that the theme is recognised; B carries on
        // from where the phrase before it stopped.
        if (form != 2) cur = 7;
        for (int b = 0; b < phraseBars; ++b) {
            int bar = ph * phraseBars + b;
            int t0 = bar * kBar;
            std::vector<int> chordDeg = {deg(bar), deg(bar) + 2, deg(bar) + 4};
            const auto& notes = rh[size_t(b)];
            for (size_t k = 0; k < notes.size(); ++k) {
                auto [off, len] = notes[k];
                bool strong = off % kPpq == 0;
                int step = co[size_t(ci++ % co.size())];
                // A' differs from A here: in its last bar the upward steps are turned down.
                if (form == 1 && b == phraseBars - 1) step = -std::abs(step);
                int target = cur + step;
                if (strong) {
                    // snap to the nearest chord tone, moving on when that repeats the note
                    int best = target, bestD = 99;
                    for (int cd : chordDeg)
                        for (int o = -14; o <= 14; o += 7) {
                            // Distance counts double, so the penalty of 3 for repeating a note
                            // equals one and a half degrees. From 7 with step 1 on the chord 0, 2,
                            // 4, staying on 7 costs 5 and going to 9 costs 2, so 9 wins.
                            int cand = cd + o, d = std::abs(cand - target) * 2 + (cand == cur && step != 0 ? 3 : 0);
                            if (d < bestD) bestD = d, best = cand;
                        }
                    target = best;
                }
                // Keep to the range by turning back at its edges.
                if (target > 13) target = cur - std::abs(step == 0 ? 1 : step);
                if (target < 3) target = cur + std::abs(step == 0 ? 1 : step);
                target = std::clamp(target, 3, 13);
                cur = target;
                bool last = ph == phrases - 1 && b == phraseBars - 1 && k + 1 == notes.size();
                // The tune ends on the tonic, the degree from which the first phrase sets out, so
                // the loop joins up.
                if (last) cur = 7;
                int key = ScaleNote(s, cur);
                lead.notes.push_back({t0 + off, len - 20, 0, key, strong ? 100 : 84});
                // In B phrases a second voice follows the strong beats two scale degrees, a third,
                // below the lead.
                if (form == 2 && strong) counter.notes.push_back({t0 + off, len - 20, 3, ScaleNote(s, cur - 2), 64});
            }
        }
    }
    std::vector<uint8_t> smf;
    // Format 1, six tracks, 480 ticks per quarter. The track count must match the add calls below.
    std::vector<uint8_t> hdr = {0, 1, 0, 6, uint8_t(kPpq >> 8), uint8_t(kPpq & 0xFF)};
    smf = Chunk("MThd", hdr);
    auto add = [&](const std::vector<uint8_t>& t) { smf.insert(smf.end(), t.begin(), t.end()); };
    add(TrackBytes(s.title, nullptr, s.bpm, end));
    add(TrackBytes("Lead", &lead, s.bpm, end));
    add(TrackBytes("Harmony", &pad, s.bpm, end));
    add(TrackBytes("Bass", &bass, s.bpm, end));
    add(TrackBytes("Counter", &counter, s.bpm, end));
    add(TrackBytes("Drums", &drum, s.bpm, end));
    // Length in seconds, from four beats per bar: 24 bars at 128 bpm last 45.
    return {s.file, smf, s.bars * 4 * 60.0 / s.bpm};
}

} // namespace

std::vector<Tune> MakeTunes() {
    // name, title, bpm, bars, root, minor, progression, lead, pad, bass, drums, bass style, pad style, density, seed
    const std::vector<Style> styles = {
        {"midi/Title.mid", "Title", 128, 24, 62, false, {0, 4, 5, 3, 0, 4, 3, 4}, 61, 48, 33, 3, 0, 0, 1, 101},
        {"midi/Edit.mid", "Workshop", 100, 16, 65, false, {0, 5, 1, 4}, 4, 11, 33, 1, 2, 1, 1, 202},
        {"midi/Stage01.mid", "Green Road", 150, 32, 60, false, {0, 3, 4, 0, 5, 3, 1, 4}, 80, 29, 34, 2, 1, 2, 2, 303, 0.66},
        {"midi/Stage02.mid", "Forest Path", 112, 24, 67, false, {0, 5, 3, 4}, 73, 24, 32, 1, 0, 1, 1, 404},
        {"midi/Stage03.mid", "Deep Water", 88, 16, 62, true, {0, 5, 3, 4}, 46, 89, 35, 5, 0, 1, 0, 505, 1.15},
        {"midi/Stage04.mid", "Castle Walls", 140, 32, 57, true, {0, 5, 6, 4, 0, 3, 4, 4}, 56, 48, 33, 3, 1, 0, 2, 606, 1.1},
        {"midi/Stage05.mid", "Star Sea", 96, 16, 64, true, {0, 3, 5, 6}, 81, 90, 38, 1, 3, 0, 1, 707, 0.55},
        {"midi/Stage06.mid", "Showdown", 168, 32, 59, true, {0, 0, 5, 6, 0, 0, 3, 4}, 30, 61, 38, 4, 3, 2, 3, 808},
    };
    std::vector<Tune> t;
    for (const Style& s : styles) t.push_back(Compose(s));
    return t;
}

} // namespace assets
