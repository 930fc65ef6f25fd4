// Reads back every generated file from the game folder and checks it
// against what the program expects of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/catalog.h"
#include "assets/layout.h"
#include "host/audio/smf.h"
#include "host/audio/synth.h"
#include "host/video/bmp.h"
#include "platform/sound/sound.h"
#include "stage/small_files.h"

namespace fs = std::filesystem;

namespace {

std::string GameDir() {
    // The game folder of this build when the environment does not name one.
    const char* d = std::getenv("GAME_DIR");
    // A variable that is set but empty counts as not set.
    return d && *d ? d : ASSET_GAME_DIR;
}

// A file that cannot be opened gives an empty vector, so callers see the failure only as missing
// bytes.
std::vector<uint8_t> Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Big-endian read without a bounds check: the caller makes sure that o + 3 is inside b.
uint32_t B32(const std::vector<uint8_t>& b, size_t o) { return uint32_t(b[o]) << 24 | b[o + 1] << 16 | b[o + 2] << 8 | b[o + 3]; }

// Pictures are read with the game's own BMP reader.
struct Bmp {
    int w = 0, h = 0, bits = 0;
    std::vector<uint32_t> table;  // 0xRRGGBB
    // One palette index a pixel, w to a row without padding, which is what At counts on.
    std::vector<uint8_t> px;
    uint8_t At(int x, int y) const { return px[size_t(y) * w + x]; }
};

// On failure this returns false with the reason in why; the comma expression assigns the text
// first and then yields false. Entries are appended to the table, so out must be a fresh Bmp.
bool ReadBmp(const fs::path& p, Bmp& out, std::string& why) {
    host::video::Bitmap bm;
    if (!host::video::ReadBmpFile(p.string(), bm)) return why = "the BMP reader refuses it", false;
    out.w = bm.width;
    out.h = bm.height;
    out.bits = bm.bitCount;
    if (bm.bitCount != 8) return why = "not 8 bits", false;
    for (const host::video::PaletteEntry& e : bm.colors) out.table.push_back(uint32_t(e.peRed) << 16 | e.peGreen << 8 | e.peBlue);
    out.px = bm.index;
    return true;
}

// 16-bit forms of a colour, as the high-colour modes store the key.
uint32_t To565(uint32_t c) { return ((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31); }
// Green has one bit less here than in To565, so the two forms can disagree: 0x000400 has green 1
// in 565 but 0 in 555. That is why the key is compared in both.
uint32_t To555(uint32_t c) { return ((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31); }

class AssetFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = GameDir();
        ASSERT_FALSE(dir_.empty()) << "GAME_DIR is not set";
        std::string why;
        // A fatal failure in SetUp keeps the test body from running, so the tests can take
        // palette_ as loaded.
        ASSERT_TRUE(ReadBmp(fs::path(dir_) / "bmp/Palette.bmp", palette_, why)) << why;
    }
    std::string dir_;
    Bmp palette_;
};

TEST_F(AssetFiles, PalettePictureHoldsKeyAndSwatches) {
    // These three are ASSERTs because the code below indexes up to entry 255 and pixel (15, 23)
    // without checks.
    ASSERT_EQ(palette_.table.size(), 256u);
    ASSERT_GE(palette_.w, 16);
    ASSERT_GE(palette_.h, 24);
    EXPECT_EQ(palette_.At(0, 0), 0) << "top-left pixel must be the transparent colour";
    // Swatch rows start at picture row 8: k = 2, c = 5 is pixel (5, 10) and must hold index 37.
    for (int k = 0; k < 16; ++k)
        for (int c = 0; c < 16; ++c) EXPECT_EQ(palette_.At(c, 8 + k), 16 * k + c) << "swatch " << c << "," << 8 + k;
    const std::vector<uint32_t>& t = palette_.table;
    uint32_t key = t[0];
    for (int i = 1; i < 256; ++i) {
        EXPECT_NE(t[i], key) << "entry " << i << " equals the key colour";
        // Colours that differ at 24 bits can merge when the low bits go: 0xFF00FF and 0xF800F8
        // both become 0xF81F.
        EXPECT_NE(To565(t[i]), To565(key)) << "entry " << i << " turns into the key at 16 bits";
        EXPECT_NE(To555(t[i]), To555(key)) << "entry " << i << " turns into the key at 15 bits";
    }
    EXPECT_EQ(t[16], 0x000000u) << "16 clears the screen to black";
    // Weighted brightness from 0 to 255; pure green, 0x00FF00, comes to about 150.
    auto lum = [&](int i) { return 0.3 * (t[i] >> 16) + 0.59 * ((t[i] >> 8) & 255) + 0.11 * (t[i] & 255); };
    EXPECT_GT(lum(255), 200) << "message text must be light";
    EXPECT_GT(lum(31), 180) << "frames must be light";
    EXPECT_LT(lum(114), 100) << "the editor panel must be dark under its white text";
    EXPECT_GT(lum(39), 150);
    // 192-239: six groups of eight that rotate in 8-bit mode, each a loop
    // whose step from its last colour to its first is like its other steps.
    auto dist = [&](int a, int b) {
        // Each part is cast to int before subtracting, so a darker minus a brighter one goes
        // negative instead of wrapping round as unsigned.
        int dr = int(t[a] >> 16) - int(t[b] >> 16), dg = int((t[a] >> 8) & 255) - int((t[b] >> 8) & 255), db = int(t[a] & 255) - int(t[b] & 255);
        return std::sqrt(double(dr * dr + dg * dg + db * db));
    };
    for (int g = 0; g < 6; ++g) {
        // Group 5 starts at 232 and ends at 239.
        int first = 192 + 8 * g;
        std::set<uint32_t> distinct(t.begin() + first, t.begin() + first + 8);
        EXPECT_GE(distinct.size(), 4u) << "group " << g;
        double largest = 0;
        for (int i = 0; i < 7; ++i) largest = std::max(largest, dist(first + i, first + i + 1));
        // The wrap from the eighth colour to the first is measured against the largest of the
        // seven inner steps: an inner step of 30 allows a wrap of 37. The added 1 leaves room for
        // rounding when the steps are tiny.
        EXPECT_LE(dist(first + 7, first), 1.2 * largest + 1) << "group " << g << " jumps when it wraps";
    }
}

TEST_F(AssetFiles, EveryPictureFitsItsLayout) {
    for (const assets::SheetLayout& s : assets::AllSheets()) {
        SCOPED_TRACE(s.file);
        Bmp b;
        std::string why;
        ASSERT_TRUE(ReadBmp(fs::path(dir_) / s.file, b, why)) << why;
        EXPECT_EQ(b.w, s.width);
        EXPECT_EQ(b.h, s.height);
        EXPECT_EQ(b.table, palette_.table) << "colour table differs from Palette.bmp";
        // The cells below are read without bounds checks, so a picture of the wrong size, already
        // recorded as a failure, is not looked at further.
        if (b.w != s.width || b.h != s.height) continue;
        if (!s.keyed) {
            int bad = 0;
            // A pixel counts by its index or by its colour, so another entry that merely repeats
            // the key colour is caught too.
            for (uint8_t p : b.px) bad += p == 0 || b.table[p] == palette_.table[0];
            EXPECT_EQ(bad, 0) << "an unkeyed picture holds the key colour";
        }
        for (const assets::Cell& c : s.filled) {
            bool any = false;
            // Both loops stop at the first pixel that is not transparent; one is enough.
            for (int y = c.y; y < c.y + c.h && !any; ++y)
                for (int x = c.x; x < c.x + c.w && !any; ++x) any = b.At(x, y) != 0;
            EXPECT_TRUE(any) << c.what << " at " << c.x << "," << c.y << " is empty";
        }
        for (const assets::Cell& c : s.empty) {
            // Counts rather than stopping early, so that a failure shows how many stray pixels
            // there are.
            int ink = 0;
            for (int y = c.y; y < c.y + c.h; ++y)
                for (int x = c.x; x < c.x + c.w; ++x) ink += b.At(x, y) != 0;
            EXPECT_EQ(ink, 0) << c.what << " at " << c.x << "," << c.y << " must stay transparent";
        }
    }
}

TEST_F(AssetFiles, SheetsOfTheSameKindShowDistinctPictures) {
    // Every character, block and item picture differs from every other.
    struct Kind {
        std::string file;
        int sheetIndex;  // character sheets: 0-3
        int x0, cw, ch;  // first cell of picture n: x = x0 + cw * (n / 13), y = ch * (n % 13)
    };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seen;
    // Copies a cell row by row into a vector of indices. Two cells are equal in a set only when
    // every pixel matches. The cell must lie inside the picture.
    auto grab = [&](const Bmp& b, int x, int y, int w, int h) {
        std::vector<uint8_t> v;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) v.push_back(b.At(x + i, y + j));
        return v;
    };
    for (const char* file : {"bmp/Block.bmp", "bmp/Item.bmp"}) {
        Bmp b;
        std::string why;
        ASSERT_TRUE(ReadBmp(fs::path(dir_) / file, b, why)) << why;
        std::set<std::vector<uint8_t>> all;
        // Item cells stand 64 pixels apart, but only the left 32 pixels of each are compared.
        int step = std::string(file) == "bmp/Block.bmp" ? 32 : 64;
        // Pictures run down columns of 13: n = 14 is column 1, row 1, so at (32, 32) among the
        // blocks and (64, 32) among the items. Number 0 is left out. The set drops repeats, so
        // each one makes its size fall short.
        for (int n = 1; n <= assets::kPictures; ++n) all.insert(grab(b, step * (n / 13), 32 * (n % 13), 32, 32));
        EXPECT_EQ(all.size(), size_t(assets::kPictures)) << file;
    }
    std::set<std::vector<uint8_t>> charas;
    for (int sheet = 0; sheet < 4; ++sheet) {
        Bmp b;
        std::string why;
        ASSERT_TRUE(ReadBmp(fs::path(dir_) / ("bmp/Character" + std::to_string(sheet + 1) + ".bmp"), b, why)) << why;
        // The picture number is sheet * 13 + r. Number 0 is skipped again, which leaves at most 4
        // * 13 - 1 = 51 pictures.
        for (int r = 0; r < 13; ++r)
            if (sheet * 13 + r > 0) charas.insert(grab(b, 0, 32 * r, 32, 32));
    }
    EXPECT_EQ(charas.size(), size_t(assets::kPictures));
}

// Backgrounds repeat across the stage: the step from the last column to the
// first (and, for the scenes without a horizon, the last row to the first)
// must look like any other step between neighbours.
TEST_F(AssetFiles, BackgroundsTileWithoutSeams) {
    // Compares brightness, because the distance between two index numbers says nothing about how
    // alike the colours look.
    auto lum = [&](const Bmp& b, int x, int y) {
        uint32_t c = b.table[b.At(x, y)];
        return 0.3 * (c >> 16) + 0.59 * ((c >> 8) & 255) + 0.11 * (c & 255);
    };
    // Meadow, water, ruins and light stand on a horizon; the others repeat
    // top to bottom as well.
    const bool horizon[10] = {true, false, true, true, false, false, false, false, true, false};
    // n indexes kBackNames, horizon and the patterned picks below alike, so a change of order in
    // one must be made in all three.
    for (int n = 0; n < 10; ++n) {
        SCOPED_TRACE(assets::kBackNames[n].english);
        Bmp b;
        std::string why;
        ASSERT_TRUE(ReadBmp(fs::path(dir_) / assets::kBackNames[n].english, b, why)) << why;
        // Mean brightness difference between two columns; dividing by the height makes the limits
        // independent of picture size.
        auto colStep = [&](int x0, int x1) {
            double d = 0;
            for (int y = 0; y < b.h; ++y) d += std::abs(lum(b, x0, y) - lum(b, x1, y));
            return d / b.h;
        };
        auto rowStep = [&](int y0, int y1) {
            double d = 0;
            for (int x = 0; x < b.w; ++x) d += std::abs(lum(b, x, y0) - lum(b, x, y1));
            return d / b.w;
        };
        // Patterned pictures (bricks, puzzle pieces, ledges) may have their
        // grid line on the edge: there the edge step may be as large as the
        // largest step inside; the others must look like a typical step.
        const bool patterned = n == 5 || n == 6 || n == 9;
        double typical = 0, largest = 0;
        for (int x = 0; x + 1 < b.w; ++x) {
            double d = colStep(x, x + 1);
            typical += d;
            largest = std::max(largest, d);
        }
        typical /= b.w - 1;
        // A typical step of 3 allows an edge step of 9.5; in a patterned picture a largest step of
        // 20 allows 23.5. The constants keep a nearly flat picture, whose steps are close to 0,
        // from failing on a trifle.
        double limit = patterned ? 1.15 * largest + 0.5 : 2.5 * typical + 2;
        // When the picture repeats, its last column stands beside its first, so this is the step
        // seen on screen.
        EXPECT_LE(colStep(b.w - 1, 0), limit) << "seam between the right and left edges";
        if (!horizon[n]) {
            double typicalRow = 0, largestRow = 0;
            for (int y = 0; y + 1 < b.h; ++y) {
                double d = rowStep(y, y + 1);
                typicalRow += d;
                largestRow = std::max(largestRow, d);
            }
            typicalRow /= b.h - 1;
            double rowLimit = patterned ? 1.15 * largestRow + 0.5 : 2.5 * typicalRow + 2;
            EXPECT_LE(rowStep(b.h - 1, 0), rowLimit) << "seam between the bottom and top edges";
        }
    }
}

// Opaque blocks that are not framed pieces join with copies of themselves:
// no step across a tile edge is larger than the largest step inside.
TEST_F(AssetFiles, OpaqueBlocksJoinWithThemselves) {
    Bmp b;
    std::string why;
    ASSERT_TRUE(ReadBmp(fs::path(dir_) / "bmp/Block.bmp", b, why)) << why;
    auto lum = [&](int x, int y) {
        uint32_t c = b.table[b.At(x, y)];
        return 0.3 * (c >> 16) + 0.59 * ((c >> 8) & 255) + 0.11 * (c & 255);
    };
    for (int n = 1; n <= assets::kPictures; ++n) {
        int x0 = 32 * (n / 13), y0 = 32 * (n % 13);
        // A single transparent pixel makes the block count as not opaque, and the join test passes
        // over it.
        bool opaque = true;
        for (int y = 0; y < 32 && opaque; ++y)
            for (int x = 0; x < 32 && opaque; ++x) opaque = b.At(x0 + x, y0 + y) != 0;
        if (!opaque || assets::kBlockFramed[n]) continue;
        auto col = [&](int a, int c) {
            double d = 0;
            for (int y = 0; y < 32; ++y) d += std::abs(lum(x0 + a, y0 + y) - lum(x0 + c, y0 + y));
            return d / 32;
        };
        double largest = 0;
        for (int x = 0; x + 1 < 32; ++x) largest = std::max(largest, col(x, x + 1));
        // Only the sideways join is measured, column 31 against column 0 of the next copy. A
        // largest inner step of 10 allows 14.
        EXPECT_LE(col(31, 0), 1.3 * largest + 1) << "block " << n << " shows a seam side by side";
    }
}

// Every row of the game's wave table loads with the game's own LoadWave,
// from the game folder, and holds a short, clean 22050 Hz 8-bit mono sound.
TEST_F(AssetFiles, SoundEffectsArePcmAndClean) {
    fs::path cwd = fs::current_path();
    fs::current_path(dir_);
    for (int n = 0; n < SOUND_GROUP_COUNT; ++n) {
        SCOPED_TRACE(n);
        WaveData w;
        bool ok = LoadWave(g_WaveTable[n].szFile, &w);
        EXPECT_TRUE(ok) << "LoadWave refuses sound " << n;
        // A refused file has no format or samples to check; the loop goes on so that one run
        // reports every bad row.
        if (!ok) continue;
        EXPECT_EQ(w.wfx.wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(w.wfx.nChannels, 1);
        EXPECT_EQ(w.wfx.nSamplesPerSec, 22050u);
        EXPECT_EQ(w.wfx.wBitsPerSample, 8);
        // The samples are copied out first because the checks below run after FreeWave has
        // released them.
        std::vector<uint8_t> data(w.lpData, w.lpData + w.dwSize);
        FreeWave(&w);
        ASSERT_FALSE(data.empty());
        // One byte is one sample here, so 1.5 seconds is at most 33075 bytes.
        EXPECT_LE(data.size() / 22050.0, 1.5) << "effects stay short";
        int lo = 255, hi = 0;
        for (uint8_t v : data) lo = std::min<int>(lo, v), hi = std::max<int>(hi, v);
        // 8-bit PCM is unsigned with silence at 128. A sample at 0 or 255 touches the end of the
        // range and is taken as clipped.
        EXPECT_GT(lo, 0) << "clipped low";
        EXPECT_LT(hi, 255) << "clipped high";
        EXPECT_GT(hi - lo, 100) << "too quiet";
        // The last sample must lie from 125 to 131, close enough to silence that stopping there
        // makes no audible jump.
        EXPECT_NEAR(data.back(), 128, 3) << "ends in silence, without a click";
    }
    fs::current_path(cwd);
}

// A Standard MIDI File read back: every track's end, tempo, notes by channel.
struct Smf {
    int format = -1, tracks = 0, ppq = 0;
    std::vector<uint32_t> trackEnds;
    // Microseconds a quarter note. 500000, or 120 beats a minute, is what the MIDI file standard
    // assumes until a tempo event says otherwise.
    uint32_t tempo = 500000;
    std::map<int, int> notesByChannel;
    std::set<int> programChannels;
    // Channel and key pairs whose note-ons and note-offs do not balance within a track.
    int unmatched = 0;
};

// Walks the file track by track, adding up ticks and pairing note-ons with note-offs. The counts
// add to what m already holds, so pass a fresh Smf; on false, why names the first problem.
bool ReadSmf(const fs::path& p, Smf& m, std::string& why) {
    std::vector<uint8_t> b = Slurp(p);
    if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd") return why = "no MThd", false;
    m.format = (b[8] << 8) | b[9];
    m.tracks = (b[10] << 8) | b[11];
    m.ppq = (b[12] << 8) | b[13];
    // Uses the header's own length field instead of assuming 14 bytes; the usual length of 6 gives
    // 8 + 6 = 14.
    size_t o = 8 + B32(b, 4);
    for (int t = 0; t < m.tracks; ++t) {
        if (o + 8 > b.size() || std::string(b.begin() + o, b.begin() + o + 4) != "MTrk") return why = "no MTrk", false;
        size_t end = o + 8 + B32(b, o + 4);
        if (end > b.size()) return why = "track past the end", false;
        size_t i = o + 8;
        uint32_t tick = 0;
        uint8_t status = 0;
        // Balance of each note, keyed by channel * 128 + key: channel 9, key 36 is 1188. It starts
        // anew with each track, so a note must end in the track that began it.
        std::map<int, int> on;
        bool ended = false;
        while (i < end && !ended) {
            uint32_t d = 0;
            // A variable-length number holds seven bits a byte, and a set high bit means that
            // another byte follows: 0x83 0x60 gives 3 * 128 + 96 = 480 ticks.
            do d = (d << 7) | (b[i] & 0x7F); while (b[i++] & 0x80);
            tick += d;
            // Running status: a byte below 0x80 here is already data, so the previous status stays
            // in force and i does not move.
            if (b[i] & 0x80) status = b[i++];
            int ch = status & 15;
            switch (status & 0xF0) {
            case 0x90:
                // A note-on with velocity 0 is a note-off by the MIDI standard, so it lowers the
                // balance and is not counted as a note.
                if (b[i + 1]) ++on[ch * 128 + b[i]], ++m.notesByChannel[ch];
                else --on[ch * 128 + b[i]];
                i += 2;
                break;
            case 0x80: --on[ch * 128 + b[i]]; i += 2; break;
            case 0xA0: case 0xB0: case 0xE0: i += 2; break;
            case 0xC0: m.programChannels.insert(ch); i += 1; break;
            case 0xD0: i += 1; break;
            default:
                // Of the statuses from 0xF0 up, only meta events are accepted; a SysEx event makes
                // the read fail.
                if (status == 0xFF) {
                    uint8_t type = b[i++];
                    uint32_t len = 0;
                    do len = (len << 7) | (b[i] & 0x7F); while (b[i++] & 0x80);
                    // A later tempo event replaces an earlier one, so m.tempo ends up as the last
                    // one read.
                    if (type == 0x51) m.tempo = uint32_t(b[i]) << 16 | b[i + 1] << 8 | b[i + 2];
                    // Tick is the sum of all the deltas so far, the track's length. The final
                    // event's own delta is included, so silence before the loop point counts.
                    if (type == 0x2F) ended = true, m.trackEnds.push_back(tick);
                    i += len;
                } else {
                    return why = "unexpected status", false;
                }
            }
        }
        if (!ended) return why = "track without an end", false;
        // Any balance but 0 counts, whether a note was left on or was ended once too often.
        for (auto [k, n] : on) m.unmatched += n != 0;
        // Goes on from the chunk's declared end, whatever bytes follow the end event.
        o = end;
    }
    return true;
}

TEST_F(AssetFiles, TunesAreGeneralMidiLoops) {
    std::vector<std::string> files;
    // Every entry in the folder is taken as a tune, so a stray file there fails the parse below.
    for (const auto& e : fs::directory_iterator(fs::path(dir_) / "midi")) files.push_back(e.path().filename().string());
    std::set<std::string> names(files.begin(), files.end());
    for (const char* need : {"Title.mid", "Edit.mid", "Stage01.mid"}) EXPECT_TRUE(names.count(need)) << need;
    int stages = 0;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    for (const std::string& f : files) stages += f.rfind("Stage", 0) == 0;
    EXPECT_GE(stages, 6) << "Stage01 and at least five more stage tunes";
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        std::vector<uint8_t> bytes = Slurp(fs::path(dir_) / "midi" / f);
        host::audio::Smf parsed;
        std::string err;
        ASSERT_TRUE(host::audio::ParseSmf(bytes.data(), bytes.size(), parsed, &err)) << err;
        EXPECT_GE(parsed.endMicros, 30000000u);
        EXPECT_LE(parsed.endMicros, 90000000u);
        // Status nibbles count channels from 0, so 9 is channel 10, the General MIDI drum channel.
        // Velocity 0 is left out because it ends a note.
        std::set<int> drumKeys;
        for (const host::audio::SmfEvent& e : parsed.events)
            if (e.kind == host::audio::SmfEvent::Channel && (e.status & 0xF0) == 0x90 && e.data2 && (e.status & 15) == 9)
                drumKeys.insert(e.data1);
        EXPECT_FALSE(drumKeys.empty()) << "drums on channel 10";
        // The track ends, read with a small reader of our own.
        Smf m;
        std::string why;
        ASSERT_TRUE(ReadSmf(fs::path(dir_) / "midi" / f, m, why)) << why;
        EXPECT_EQ(m.format, 1);
        ASSERT_FALSE(m.trackEnds.empty());
        uint32_t end = m.trackEnds[0];
        for (uint32_t e : m.trackEnds) EXPECT_EQ(e, end) << "every track ends on the loop point";
        // Ticks to seconds with a single tempo for the whole tune: 46080 ticks at 480 a quarter
        // are 96 quarters, and at 500000 microseconds each that is 48 seconds.
        double secs = double(end) / m.ppq * m.tempo / 1e6;
        EXPECT_GE(secs, 30.0);
        EXPECT_LE(secs, 90.0);
        EXPECT_EQ(m.unmatched, 0) << "a note is left sounding over the loop";
        EXPECT_GT(m.notesByChannel[0], 40) << "melody";
        EXPECT_GT(m.notesByChannel[2], 40) << "bass";
        EXPECT_TRUE(m.programChannels.count(0) && m.programChannels.count(2));
    }
}

// The opening of a tune as the game's synthesizer plays it: peak and RMS
// of both channels, 1.0 full scale.
struct Level {
    double peak = 0, rms = 0;
};

// Renders up to the moment of each event before applying it, so that an event changes only the
// sound that follows it. Measures the whole buffer afterwards.
Level Play(host::audio::Synth& synth, const host::audio::Smf& smf, uint32_t rate, double seconds) {
    const size_t total = size_t(seconds * rate);
    // Two interleaved samples a frame, hence the factor 2 here and in renderTo. The buffer starts
    // at zero because rendering adds to it.
    std::vector<float> mix(total * 2, 0.0f);
    size_t done = 0;
    auto renderTo = [&](size_t frame) {
        // Events after the measured stretch must not make the synthesizer write past the end of
        // mix.
        frame = std::min(frame, total);
        // Events that share a frame leave nothing to render between them.
        if (frame > done) synth.RenderAdd(mix.data() + done * 2, frame - done);
        done = std::max(done, frame);
    };
    synth.Reset();
    for (const host::audio::SmfEvent& e : smf.events) {
        // Multiplies before dividing to keep the fraction of a second: 500000 microseconds at
        // 44100 Hz is frame 22050.
        renderTo(size_t(e.micros * rate / 1000000));
        if (done == total) break;
        if (e.kind == host::audio::SmfEvent::Channel) synth.Channel(e.status, e.data1, e.data2);
        else if (e.kind == host::audio::SmfEvent::SysEx) synth.SysEx(smf.sysex.data() + e.data, e.length);
    }
    // Fills what is left after the last event, where notes may still be dying away.
    renderTo(total);
    Level l;
    double sum = 0;
    for (float v : mix) {
        l.peak = std::max(l.peak, double(std::fabs(v)));
        sum += double(v) * v;
    }
    // mix.size() counts the samples of both channels, just as sum does, so this is one level for
    // the pair.
    l.rms = std::sqrt(sum / double(mix.size()));
    return l;
}

// No tune stands out from the others or comes near clipping.
TEST_F(AssetFiles, TunesPlayAtEvenLevels) {
    const std::string font = host::audio::FindSoundFont();
    // A machine without a SoundFont skips the test instead of failing it.
    if (font.empty()) GTEST_SKIP() << "no SoundFont";
    constexpr uint32_t kRate = 44100;
    std::string err;
    std::map<std::string, Level> levels;
    for (const auto& e : fs::directory_iterator(fs::path(dir_) / "midi")) {
        std::vector<uint8_t> bytes = Slurp(e.path());
        host::audio::Smf smf;
        ASSERT_TRUE(host::audio::ParseSmf(bytes.data(), bytes.size(), smf, &err)) << e.path() << ": " << err;
        // A synthesizer of its own: each tune is measured from a cold start.
        auto synth = host::audio::Synth::Create(kRate, font, &err);
        ASSERT_TRUE(synth) << err;
        // 24 seconds is less than the 30 that TunesAreGeneralMidiLoops asks of each tune, so the
        // end of a tune does not pull its level down.
        levels[e.path().filename().string()] = Play(*synth, smf, kRate, 24.0);
    }
    ASSERT_GE(levels.size(), 3u);
    std::vector<double> db;
    // The floor of 1e-9 keeps a silent tune from taking the logarithm of 0; it shows as -180 dB
    // instead. An RMS of 0.1 is -20 dB.
    for (const auto& [name, l] : levels) db.push_back(20 * std::log10(std::max(l.rms, 1e-9)));
    std::sort(db.begin(), db.end());
    // With an even number of tunes this takes the upper of the two middle values: db[4] of eight.
    const double median = db[db.size() / 2];
    for (const auto& [name, l] : levels) {
        SCOPED_TRACE(name);
        // 4 dB either way is a factor of about 1.58 in amplitude.
        EXPECT_NEAR(20 * std::log10(std::max(l.rms, 1e-9)), median, 4.0) << "RMS in dB against the median tune";
        EXPECT_LT(l.peak, 0.8) << "headroom below full scale";
    }
}

// System.ini read as the program reads it: seven values, each after an "=".
TEST_F(AssetFiles, SystemIniReadsAsWindowedDirect3D) {
    std::vector<uint8_t> b = Slurp(fs::path(dir_) / "System.ini");
    std::vector<int> v;
    size_t i = 0;
    // Each round skips to the next "=", steps over blanks and collects up to a blank, slash, line
    // feed or zero byte: "= 32 / x" gives 32. Names are not looked at, so only the order of the
    // values counts.
    for (int k = 0; k < 7; ++k) {
        while (i < b.size() && b[i] != '=') ++i;
        ASSERT_LT(i, b.size()) << "value " << k << " missing";
        ++i;
        while (i < b.size() && (b[i] == ' ' || b[i] == '\t')) ++i;
        std::string num;
        while (i < b.size() && b[i] != ' ' && b[i] != '\t' && b[i] != '/' && b[i] != '\n' && b[i] != 0) num += char(b[i++]);
        // atoi gives 0 for an empty string, so a value left out after its "=" reads as 0.
        v.push_back(std::atoi(num.c_str()));
    }
    EXPECT_EQ(v, (std::vector<int>{1, 1, 32, 1, 0, 0, 0}));
    size_t eq = 0;
    for (uint8_t c : b) eq += c == '=';
    EXPECT_EQ(eq, 7u) << "a comment with an equals sign would shift the values";
}

TEST_F(AssetFiles, ConstructionFileTurnsEveryEntryOn) {
    std::vector<uint8_t> b = Slurp(fs::path(dir_) / "user_data/Construction.cnst7k");
    ASSERT_EQ(b.size(), 104u);
    // The explicit length keeps the closing zero byte; built from the bare literal, the string
    // would stop after three characters.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), std::string("421\0", 4));
    // Read as start-up reads it, over values that differ from every field.
    fs::path cwd = fs::current_path();
    fs::current_path(dir_);
    ConstructionConfig c;
    c.m_bMusic = 0;
    c.m_bEntry[0] = c.m_bEntry[1] = c.m_bEntry[2] = 0;
    c.m_nWorlds = c.m_nSingles = 0;
    c.m_bForceFrameRate = 7;
    int ok = ReadConstruction(CONSTRUCTION_PATH, &c);
    // Goes back before the ASSERT, which would leave the test at once and strand later tests in
    // the game folder.
    fs::current_path(cwd);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(c.m_bMusic, 1);
    EXPECT_EQ(c.m_bEntry[0], 1);
    EXPECT_EQ(c.m_bEntry[1], 1);
    EXPECT_EQ(c.m_bEntry[2], 1);
    EXPECT_GE(c.m_nWorlds, 1);
    EXPECT_LE(c.m_nWorlds, 100);
    EXPECT_GE(c.m_nSingles, 1);
    EXPECT_LE(c.m_nSingles, 100);
    for (int m = 0; m < 3; ++m) EXPECT_GT(c.m_nStartLives[m], 0);
    EXPECT_EQ(c.m_bForceFrameRate, 0);
    EXPECT_EQ(c.m_nForcedFrameRate, 60);
    for (const char* d : {"user_data/stg7", "user_data/rpl7", "user_data/plt7"}) EXPECT_TRUE(fs::is_directory(fs::path(dir_) / d)) << d;
}

TEST_F(AssetFiles, DefaultPaletteReadsBackThroughTheStageLibrary) {
    // Read by the path the editor uses, from the game folder.
    fs::path cwd = fs::current_path();
    fs::current_path(dir_);
    std::vector<StageCell> pens;
    static NameTable blocks, charas, items;
    char version[4] = {};
    std::string err;
    int ok = ReadPaletteFileQuiet(DEFAULT_PALETTE_PATH, pens, blocks, charas, items, version, err);
    fs::current_path(cwd);
    ASSERT_EQ(ok, 1) << err;
    EXPECT_EQ(std::string(version, 4), std::string("421\0", 4));
    // An ASSERT because the loop below indexes up to pen 64.
    ASSERT_EQ(pens.size(), 65u);
    EXPECT_EQ(pens[1].m_Chara.m_nKind, 1) << "pen 1 is the player start";
    for (int n = 1; n < 65; ++n) {
        // Pens past 51 stay on the last picture: pen 60 holds block 51 and item 51.
        EXPECT_EQ(pens[size_t(n)].m_Block.m_nBlockNo, std::min(n, 51));
        EXPECT_EQ(pens[size_t(n)].m_Item.m_nItemNo, std::min(n, 51));
    }
}

// Two runs into fresh folders make the same bytes, the review sheets
// included (the game folder itself may meanwhile hold files other tests
// wrote).
TEST_F(AssetFiles, GeneratorWritesTheSameBytesTwice) {
    // The process number keeps test programs running at the same time out of each other's folders.
    fs::path base = fs::temp_directory_path() / ("asset_gen_repeat_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same number may have left, which would otherwise
    // join the comparison.
    fs::remove_all(base);
    auto run = [&](const std::string& name) {
        const fs::path out = base / name, sheets = base / (name + "_sheets");
        // The quotes keep a path with spaces in one piece when the shell splits the command.
        std::string cmd = std::string("\"") + ASSET_GEN + "\" \"" + out.string() + "\" \"" + ASSET_FONT + "\" \"" + ASSET_PFONT +
                          "\" --contact \"" + sheets.string() + "\"";
        std::string pal = std::string("\"") + PALETTE_FILE + "\" \"" + (out / "user_data/plt7/default.plt7k").string() + "\"";
        // The default palette is written second, and only if the generator succeeded.
        return std::system(cmd.c_str()) == 0 && std::system(pal.c_str()) == 0;
    };
    ASSERT_TRUE(run("a"));
    ASSERT_TRUE(run("b"));
    // Every file of one run, by its path inside the run's folder.
    auto files = [&](const fs::path& root) {
        std::set<fs::path> v;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) v.insert(fs::relative(e.path(), root));
        return v;
    };
    int compared = 0;
    // The empty suffix picks the game files, base/a and base/b; the other picks the contact sheets
    // beside them.
    for (const char* tree : {"", "_sheets"}) {
        const fs::path a = base / (std::string("a") + tree), b = base / (std::string("b") + tree);
        const std::set<fs::path> inA = files(a);
        EXPECT_EQ(inA, files(b)) << "the two runs wrote different files into " << tree;
        for (const fs::path& rel : inA) {
            EXPECT_EQ(Slurp(a / rel), Slurp(b / rel)) << rel;
            // Only the game files are looked up in the game folder, and only by presence; their
            // bytes are compared between the two runs.
            if (*tree == 0) {
                EXPECT_TRUE(fs::exists(fs::path(dir_) / rel)) << rel << " is missing from the game folder";
            }
            ++compared;
        }
    }
    // Two empty trees would also compare equal, so a minimum number of files is required.
    EXPECT_GT(compared, 100);
    fs::remove_all(base);
}

// The sound marks (bytes DE and DF) follow the letter they mark: in every
// sheet that has them they touch the left edge of their cell and stay in
// its upper left quarter.
TEST_F(AssetFiles, SoundMarksSitHighAgainstTheLetterBefore) {
    struct Sheet {
        const char* file;
        int cw, ch;
    };
    for (const Sheet& s : {Sheet{"bmp/Font32.bmp", 32, 32}, Sheet{"bmp/Font16.bmp", 16, 16}, Sheet{"bmp/Font10.bmp", 10, 10},
                           Sheet{"bmp/Debug.bmp", 8, 16}}) {
        Bmp b;
        std::string why;
        ASSERT_TRUE(ReadBmp(fs::path(dir_) / s.file, b, why)) << s.file << ": " << why;
        for (int byte : {0xDE, 0xDF}) {
            SCOPED_TRACE(std::string(s.file) + " byte " + std::to_string(byte));
            // A sheet has 16 cells to a row, the low half of the byte giving the column and the
            // high half the row: 0xDE in Font32.bmp starts at (448, 416).
            const int x0 = (byte & 15) * s.cw, y0 = (byte >> 4) * s.ch;
            // Start values outside the cell: if no pixel is inked, right stays -1 and the ASSERT
            // below reports the mark as missing.
            int left = s.cw, right = -1, bottom = -1;
            for (int y = 0; y < s.ch; ++y)
                for (int x = 0; x < s.cw; ++x)
                    if (b.At(x0 + x, y0 + y) != 0) left = std::min(left, x), right = std::max(right, x), bottom = std::max(bottom, y);
            ASSERT_GE(right, 0) << "the mark is missing";
            EXPECT_EQ(left, 0);
            // For the 8 by 16 cells of Debug.bmp the limits are column 4 and row 8.
            EXPECT_LE(right, s.cw / 2);
            EXPECT_LE(bottom, s.ch / 2);
        }
    }
}

} // namespace
