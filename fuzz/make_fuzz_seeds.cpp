// Writes the seed files of the fuzz targets: stages, replays, palettes and
// earlier-edition files like the tests make; small pictures of each depth,
// a short tune, waves and a key table.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "stage/model.h"
#include "stage/small_files.h"
#include "stage/stage_file.h"
#include "tests/stage/old_fixture.h"

namespace {

// Creates the directory when needed and replaces a file of the same name, so the program can be
// run again over an existing seed tree.
void Write(const std::filesystem::path& dir, const char* name, const std::vector<uint8_t>& b) {
    std::filesystem::create_directories(dir);
    std::ofstream f(dir / name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A new stage with the default palette. The constructor also overwrites the global g_PartsTable
// with its pens, before it calls NewStage.
struct Model {
    StageHeader header{};
    std::vector<StageCell> map, pens, undo;
    NameTable bn{}, cn{}, in{};
    Model() {
        MakeDefaultPalette(&pens, &bn, &cn, &in);
        g_PartsTable = pens;
        NewStage(&header, &map, &undo);
    }
    // In main, a null words pointer yields the stage seeds and a buffer yields the replay seed.
    std::vector<uint8_t> Bytes(const ReplayBuffer* words = nullptr) const {
        stage::ByteWriter w;
        BuildStageFile(w, header, map, pens, bn, cn, in, words);
        return w.Data();
    }
};

// Low byte first, as BMP and RIFF need: Le(v, 0x400, 2) appends 00 04. At most 4 bytes make sense,
// because x has 32 bits.
void Le(std::vector<uint8_t>& v, uint32_t x, int bytes) {
    for (int i = 0; i < bytes; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
// High byte first, as MIDI files need: Be(v, 480, 2) appends 01 E0.
void Be(std::vector<uint8_t>& v, uint32_t x, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// A 5 x 3 picture of bpp bits; core: the 12-byte header; masks: 32 bits
// with the channel masks after a 40-byte header.
std::vector<uint8_t> Bmp(int bpp, bool topDown, bool core = false, bool masks = false) {
    const int w = 5, h = 3;
    // The 8-bit picture gets a short table of 4 colours, while 1 and 4 bits get their full 2 and
    // 16. Deeper pictures have none.
    const uint32_t colors = bpp <= 8 ? (bpp == 8 ? 4u : 1u << bpp) : 0;
    const uint32_t entry = core ? 3 : 4;
    const uint32_t hdr = core ? 12 : 40;
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes.
    const uint32_t stride = ((w * bpp + 31) / 32) * 4;
    // For 8 bits this is 14 + 40 + 4 * 4 = 70, and with three rows of 8 bytes the file size comes
    // to 94.
    const uint32_t off = 14 + hdr + (masks ? 12 : 0) + colors * entry;
    std::vector<uint8_t> v = {'B', 'M'};
    Le(v, off + stride * h, 4);
    Le(v, 0, 4);
    Le(v, off, 4);
    Le(v, hdr, 4);
    if (core) {
        Le(v, w, 2);
        Le(v, h, 2);
        Le(v, 1, 2);
        Le(v, static_cast<uint32_t>(bpp), 2);
    } else {
        Le(v, w, 4);
        // A negative height marks rows stored from the top down; -3 goes out as FD FF FF FF.
        Le(v, static_cast<uint32_t>(topDown ? -h : h), 4);
        Le(v, 1, 2);
        Le(v, static_cast<uint32_t>(bpp), 2);
        // Compression 3 (BI_BITFIELDS) announces the channel masks that follow the header; 0 is
        // plain RGB.
        Le(v, masks ? 3 : 0, 4);
        Le(v, stride * h, 4);
        Le(v, 2835, 4);
        Le(v, 2835, 4);
        // Zero stands for the full table of the depth, so only the shortened 8-bit table has to
        // state its count.
        Le(v, bpp == 8 ? colors : 0, 4);
        Le(v, 0, 4);
    }
    if (masks) {
        Le(v, 0x00FF0000u, 4);
        Le(v, 0x0000FF00u, 4);
        Le(v, 0x000000FFu, 4);
    }
    // Entries are blue, green, red, and a fourth zero byte except with the 12-byte header. The
    // casts let i * 40 wrap: entry 15 gives 600, stored as 88.
    for (uint32_t i = 0; i < colors; ++i) {
        v.push_back(static_cast<uint8_t>(i * 40));
        v.push_back(static_cast<uint8_t>(255 - i * 16));
        v.push_back(static_cast<uint8_t>(i * 7));
        if (!core) v.push_back(0);
    }
    // The pattern also fills the padding at the end of each row, so the length agrees with the
    // size written in the header.
    for (uint32_t i = 0; i < stride * h; ++i) v.push_back(static_cast<uint8_t>(i * 37 + 11));
    return v;
}

// A format-1 tune of two tracks: tempo, program, a held note with running
// status, a controller, a pitch bend and a sysex.
std::vector<uint8_t> Smf() {
    // Tempo 07 A1 20 is 500000 microseconds per quarter note. The delta 83 60 is 3 * 128 + 96 =
    // 480 ticks, one quarter, after which 03 D0 90 halves it to 250000.
    std::vector<uint8_t> t0 = {0x00, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0x83, 0x60, 0xFF, 0x51, 3, 0x03, 0xD0, 0x90,
                               0x00, 0xFF, 0x2F, 0};
    // After 90 3C 64 the next notes omit the status byte. Their velocity 0 ends a note, so both
    // notes are released without a note-off status. The sysex length 4 counts its closing F7.
    std::vector<uint8_t> t1 = {0x00, 0xC0, 5, 0x00, 0xB0, 7, 90, 0x00, 0xF0, 4, 0x7E, 0x7F, 0x09, 0xF7,
                               0x00, 0x90, 60, 100, 0x60, 64, 90, 0x83, 0x60, 60, 0, 0x00, 64, 0,
                               0x10, 0xE0, 0x00, 0x40, 0x00, 0xFF, 0x2F, 0};
    std::vector<uint8_t> v = {'M', 'T', 'h', 'd'};
    Be(v, 6, 4);
    Be(v, 1, 2);
    Be(v, 2, 2);
    Be(v, 480, 2);
    for (const auto* t : {&t0, &t1}) {
        v.insert(v.end(), {'M', 'T', 'r', 'k'});
        // The length is taken from the vector, so a track can be edited without adjusting its
        // header.
        Be(v, static_cast<uint32_t>(t->size()), 4);
        v.insert(v.end(), t->begin(), t->end());
    }
    return v;
}

// A mono PCM wave of `bits` bits with a fmt chunk of fmtSize bytes, a
// list chunk between fmt and data, and an odd-sized data chunk padded.
std::vector<uint8_t> Wave(int bits, uint32_t fmtSize) {
    const uint32_t block = static_cast<uint32_t>(bits / 8);
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    Le(body, fmtSize, 4);
    Le(body, 1, 2);
    Le(body, 1, 2);
    Le(body, 22050, 4);
    Le(body, 22050 * block, 4);
    Le(body, block, 2);
    Le(body, static_cast<uint32_t>(bits), 2);
    // The 18-byte form ends with a 16-bit count of extra format bytes, here zero; the 16-byte form
    // stops before it.
    if (fmtSize == 18) Le(body, 0, 2);
    body.insert(body.end(), {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'});
    const uint32_t samples = 7;
    body.insert(body.end(), {'d', 'a', 't', 'a'});
    Le(body, samples * block, 4);
    for (uint32_t i = 0; i < samples * block; ++i) body.push_back(static_cast<uint8_t>(i * 53 + 128));
    // Everything before the samples has an even length, so only the 7 bytes of the 8-bit wave need
    // a pad. The data chunk still says 7, while the RIFF size below counts the pad.
    if (body.size() & 1) body.push_back(0);
    std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
    Le(v, static_cast<uint32_t>(body.size()), 4);
    v.insert(v.end(), body.begin(), body.end());
    return v;
}

// The 76-byte key table: keyboard arrows, stick buttons and axes, counts.
std::vector<uint8_t> KeyTable(bool useTable) {
    // Each of the eight entries takes 4 + 2 + 2 bytes, and three 4-byte values follow: 8 * 8 + 12
    // = 76.
    const uint32_t device[8] = {8, 8, 0, 0, 8, 0, 1, 8};
    const uint32_t code[8] = {0x25, 0x27, 0x400, 0x800, 'Z', 0x2, 0x1, 'V'};
    std::vector<uint8_t> v;
    for (int i = 0; i < 8; ++i) {
        Le(v, device[i], 4);
        Le(v, code[i], 2);
        Le(v, 0, 2);
    }
    Le(v, 8, 4);
    Le(v, 2, 4);
    Le(v, useTable ? 1 : 0, 4);
    return v;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::filesystem::path root = argv[1];

    Model plain;
    Model rich;
    std::strcpy(rich.bn[1], "Block");
    // Rows are 32 cells long, so this is cell 5 + 5 * 32 = 165, and the item below goes to 7 + 9 *
    // 32 = 295.
    StageCell& c = rich.map[5 + (5 << 5)];
    // Copying a pen of the default palette gives the cell a complete record, of which only two
    // fields are then changed.
    c.m_Chara = rich.pens[4].m_Chara;
    c.m_Chara.m_Pages[0].m_nKind = 1;
    c.m_Chara.m_Pages[3].m_nKey = 2;
    StageCell& it = rich.map[7 + (9 << 5)];
    it.m_Item = rich.pens[3].m_Item;
    // The 6 covers the five letters and the closing zero.
    SetItemText(it.m_Item, "hello", 6);
    ReplayBuffer words;
    // The last word does not fit in 16 bits, so the replay seed also holds a value wider than
    // that.
    words.m_Words = {1, 2, 3, 0x10000};
    Write(root / "fuzz_stage_file", "empty.stg7k421", plain.Bytes());
    Write(root / "fuzz_stage_file", "rich.stg7k421", rich.Bytes());
    Write(root / "fuzz_stage_file", "rich.rpl7k421", rich.Bytes(&words));

    stage::ByteWriter pal;
    BuildPaletteFile(pal, rich.pens, rich.bn, rich.cn, rich.in);
    Write(root / "fuzz_palette_file", "default.plt7k", pal.Data());

    Write(root / "fuzz_old_stage_file", "old.stg7_250", stagetest::MakeOldStageFile(false));
    Write(root / "fuzz_old_stage_file", "old.rpl7_250", stagetest::MakeOldStageFile(true));

    for (int bpp : {1, 4, 8, 24, 32}) Write(root / "fuzz_bmp", ("p" + std::to_string(bpp) + ".bmp").c_str(), Bmp(bpp, false));
    Write(root / "fuzz_bmp", "p8top.bmp", Bmp(8, true));
    Write(root / "fuzz_bmp", "p4core.bmp", Bmp(4, false, true));
    Write(root / "fuzz_bmp", "p32masks.bmp", Bmp(32, true, false, true));

    Write(root / "fuzz_smf", "tune.mid", Smf());

    Write(root / "fuzz_wave", "w8_16.wav", Wave(8, 16));
    Write(root / "fuzz_wave", "w8_18.wav", Wave(8, 18));
    Write(root / "fuzz_wave", "w16_16.wav", Wave(16, 16));
    Write(root / "fuzz_wave", "w16_18.wav", Wave(16, 18));

    Write(root / "fuzz_customkey", "CustomKey.dat", KeyTable(true));
    Write(root / "fuzz_customkey", "off.dat", KeyTable(false));
    return 0;
}
