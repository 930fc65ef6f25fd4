// An earlier-edition stage file built byte by byte from its layout: width 16,
// a floor block, the player start, one character with converted pages and a
// message item.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/codec/bytes.h"

namespace stagetest {

class OldFileBuilder {
public:
    host::codec::ByteWriter w;
    void U8(int v) { w.U8(static_cast<uint8_t>(v)); }
    void U16(int v) { w.U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v) { w.U32(v); }
    void Zeros(size_t n) { w.Fill(0, n); }
    void Text(const char* s, size_t size) {
        size_t n = std::strlen(s);
        w.Bytes(s, n);
        Zeros(size - n);
    }
    // Old character part: 21 base bytes and pages {index, 24 bytes}.
    struct OldPage {
        int index, kind, impact, team;
    };
    void Chara(int graphic, int group, const std::vector<OldPage>& pages) {
        int8_t base[21] = {};
        base[1] = static_cast<int8_t>(graphic);
        base[4] = static_cast<int8_t>(group);
        base[6] = 1;
        for (int8_t v : base) U8(v);
        U32(static_cast<uint32_t>(pages.size()));
        for (const OldPage& p : pages) {
            U32(static_cast<uint32_t>(p.index));
            int8_t page[24] = {};
            page[0] = static_cast<int8_t>(p.kind);
            page[1] = -1;
            page[6] = 2;  // -> new byte 6 (life cost)
            page[10] = static_cast<int8_t>(p.impact); // old 10 -> new 13
            page[19] = 7; // -> new byte 22
            page[20] = 99; // dropped
            for (int8_t v : page) U8(v);
        }
    }
    void Item(int number, const char* text) {
        int8_t base[26] = {};
        base[0] = static_cast<int8_t>(number);
        base[25] = 4;
        int32_t len = text ? static_cast<int32_t>(std::strlen(text) + 1) : 0;
        host::codec::PutLe32(reinterpret_cast<uint8_t*>(base + 16), static_cast<uint32_t>(len));
        for (int8_t v : base) U8(v);
        U32(static_cast<uint32_t>(len));
        if (text) w.Bytes(text, static_cast<size_t>(len));
        U32(0);
    }
};

inline std::vector<uint8_t> MakeOldStageFile(bool replay, int width = 16) {
    OldFileBuilder f;
    f.Text("250", 4);
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 65; ++i) f.Text(i == 2 ? "OldName" : "", 32);
    for (int i = 0; i < 65; ++i) {
        f.U8(i == 1 ? 1 : 0); // block number
        f.Zeros(2);
        f.U8(i == 1 ? 2 : 0); // team that passes: 2 becomes 0
        f.Zeros(12);
    }
    for (int i = 0; i < 65; ++i) f.Chara(i, 0, {});
    for (int i = 0; i < 65; ++i) f.Item(0, nullptr);
    // Header.
    int shift = 0;
    while ((1 << shift) < width) ++shift;
    f.U32(2);             // background
    f.U32(static_cast<uint32_t>(width * 32));
    f.U32(static_cast<uint32_t>(width));
    f.U32(static_cast<uint32_t>(shift));
    f.U32(300);           // time
    f.U32(5);             // switches
    f.U32(7);             // auto-scroll
    f.Text("midi\\a.mid", 260);
    f.U32(0);             // frame rate 0 means 60
    f.Zeros(12);
    // Block layer: a floor on row 20.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < width; ++x) {
            f.U8(y == 20 ? 3 : 0);
            f.Zeros(2);
            f.U8(y == 20 ? 0 : 1); // 0 becomes -1, 1 stays
            f.Zeros(12);
        }
    f.U32(2);
    f.U16(2); f.U16(19);
    f.Chara(1, 0, {});
    f.U16(5); f.U16(10);
    f.Chara(5, 5, {{0, 6, 3, 0}, {1, 5, 15, 0}, {2, 4, 15, 0}, {3, 7, 12, 0}});
    f.U32(1);
    f.U16(6); f.U16(6);
    f.Item(3, "msg");
    if (replay) {
        f.U32(3);
        f.U32(1); f.U32(2); f.U32(0xFFFFFFFFu);
    }
    return f.w.Data();
}

} // namespace stagetest
