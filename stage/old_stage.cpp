/*
 * Reads a file of the earlier layout in two stages and leaves the result in a StageModel.
 * OldStage_Parse checks the bytes and fills temporary records, stopping with a reason at the first
 * error. ReadEditDefaults must then fill the model's pens, because OldStage_Convert lays the old
 * values over defaults and leaves fields the old layout lacks as they are. Value fixes run once,
 * after the last copy, since a second run would shift the same numbers again.
 */
#include "stage/old_stage.h"

#include <cstring>

#include "stage/model.h"
#include "stage/record_io.h"
#include "stage/schema.h"
#include "stage/stage_file.h"
#include "stage/stage_sys.h"

using stage::ByteReader;

namespace {

// Returns false so that a caller can store the reason and leave in one statement.
bool Fail(std::string& err, const std::string& reason) {
    err = reason;
    return false;
}

const std::string& Truncated() { return STAGE_JP("ファイルが途中で終わっています。"); }

// Each entry is a page index followed by 24 bytes. Pages that are not listed keep what the caller
// put there, which is zeros, and a page listed twice keeps the later one. A count larger than the
// file ends at the first failed read.
bool ReadOldPages(ByteReader& r, int8_t (&pages)[ACTION_PAGES][OLD_PAGE_SIZE], std::string& err) {
    uint32_t count = r.U32();
    if (!r.Ok()) return Fail(err, Truncated());
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = r.U32();
        int8_t page[OLD_PAGE_SIZE];
        r.I8s(page, OLD_PAGE_SIZE);
        if (!r.Ok()) return Fail(err, Truncated());
        if (index >= ACTION_PAGES) return Fail(err, STAGE_JP("アクションページの番号が正しくありません。"));
        std::memcpy(pages[index], page, OLD_PAGE_SIZE);
    }
    return true;
}

// Everything is cleared first, so a cell that the file lists twice holds only its last character,
// with no pages left from the earlier one.
bool OldStage_ReadChara(ByteReader& r, OldStageCell& c, std::string& err) {
    std::memset(c.m_Chara, 0, sizeof c.m_Chara);
    std::memset(c.m_CharaPages, 0, sizeof c.m_CharaPages);
    r.I8s(c.m_Chara, OLD_CHARA_BASE);
    if (!r.Ok()) return Fail(err, Truncated());
    return ReadOldPages(r, c.m_CharaPages, err);
}

bool OldStage_ReadItem(ByteReader& r, OldStageCell& c, std::string& err) {
    std::memset(c.m_Item, 0, sizeof c.m_Item);
    std::memset(c.m_ItemPages, 0, sizeof c.m_ItemPages);
    c.m_Text.clear();
    r.I8s(c.m_Item, OLD_ITEM_BASE);
    int32_t len = r.I32();
    if (!r.Ok()) return Fail(err, Truncated());
    if (len > 0) {
        // The length is checked against the maximum and the bytes left before the resize, so a
        // wrong length cannot cause a large allocation. It counts the closing zero, and a length
        // of 0 or less means no text.
        if (len > ITEM_TEXT_MAX) return Fail(err, STAGE_JP("メッセージが長すぎます。"));
        if (!r.Has(static_cast<size_t>(len))) return Fail(err, Truncated());
        c.m_Text.resize(static_cast<size_t>(len));
        r.Bytes(c.m_Text.data(), c.m_Text.size());
        if (c.m_Text.back() != 0) return Fail(err, STAGE_JP("メッセージに終端がありません。"));
    }
    return ReadOldPages(r, c.m_ItemPages, err);
}

bool OldStage_ReadPalette(ByteReader& r, std::vector<OldStageCell>& pens, std::string& err) {
    // The names are read and then replaced by the default palette's.
    NameTable names[3];
    for (NameTable& n : names) stage::Get(r, n);
    if (!r.Ok()) return Fail(err, Truncated());
    pens.assign(STAGE_PENS, OldStageCell{});
    // The parts are stored in runs, not pen by pen: all blocks, then all characters, then all
    // items. Merging these loops would misread the file.
    for (OldStageCell& p : pens) stage::GetBlock(r, p.m_Block);
    if (!r.Ok()) return Fail(err, Truncated());
    for (OldStageCell& p : pens)
        if (!OldStage_ReadChara(r, p, err)) return false;
    for (OldStageCell& p : pens)
        if (!OldStage_ReadItem(r, p, err)) return false;
    return true;
}

void GetOldHeader(ByteReader& r, OldStageHeader& h) {
    stage::Get(r, h.m_nBackNo);
    stage::Get(r, h.m_nWidthPx);
    stage::Get(r, h.m_nWidth);
    stage::Get(r, h.m_nWidthShift);
    stage::Get(r, h.m_nTime);
    stage::Get(r, h.m_dwSwitch);
    stage::Get(r, h.m_nScroll);
    stage::Get(r, h.m_szMidi);
    stage::Get(r, h.m_nFrameRate);
    stage::Get(r, h.m_Unused);
}

bool ValidateOldHeader(const OldStageHeader& h, std::string& err) {
    // Widths below 32 are widened to 32 by the import.
    bool widthOk = false;
    // Accepts widths 1 to 512 only together with their own shift, such as 32 with 5, because cells
    // are later addressed through either value.
    for (int s = 0; s <= 9; ++s)
        if (h.m_nWidth == (1 << s) && h.m_nWidthShift == s) widthOk = true;
    if (!widthOk || h.m_nWidthPx != h.m_nWidth * 32) return Fail(err, STAGE_JP("ステージの幅が正しくありません。"));
    if (h.m_nFrameRate < 0) return Fail(err, STAGE_JP("フレームレートが正しくありません。"));
    if (h.m_nBackNo < 0 || h.m_nBackNo > 9) return Fail(err, STAGE_JP("背景番号が正しくありません。"));
    if (!std::memchr(h.m_szMidi, 0, sizeof h.m_szMidi)) return Fail(err, STAGE_JP("MIDIファイル名に終端がありません。"));
    return true;
}

// 1 becomes 7 and 20 becomes 64, while 21 to 31 and values from 33 up become 1. The test for 32
// has to stand before the one for values above 20.
int8_t FixGroup(int8_t v) {
    if (v == 0) return 1;
    if (v == 32) return 126;
    if (v > 20) return 1;
    return static_cast<int8_t>(3 * v + 4);
}

void FixPage(ActionPage& p) {
    int k = p.m_nKind;
    // Makes room for the new kinds 4 and 7: old 4 and 5 become 5 and 6, old 6 becomes 7 and then
    // 8, and old 7 becomes 9.
    if (k >= 4) {
        k += 1;
        if (k >= 7) k += 1;
    }
    p.m_nKind = static_cast<int8_t>(k);
    // The kind tested is the new number, so old kind 4 is the one that keeps an impact above 10.
    if (p.m_nKind != 5 && p.m_nImpact > 10) p.m_nImpact = 10;
    p.m_nTeam = -1;
}

} // namespace

bool OldStage_Parse(const std::vector<uint8_t>& bytes, bool bReplay, char version[4], OldStageHeader& h,
                    std::vector<OldStageCell>& map, std::vector<OldStageCell>& pens, std::vector<int32_t>* words,
                    std::string& err) {
    ByteReader r(bytes);
    if (!r.Bytes(version, 4)) return Fail(err, Truncated());
    if (!IsVersionValid(version)) return Fail(err, STAGE_JP("バージョンが正しくありません。"));
    if (!OldStage_ReadPalette(r, pens, err)) return false;
    GetOldHeader(r, h);
    if (!r.Ok()) return Fail(err, Truncated());
    // Done before the validation, which refuses only negative rates.
    if (h.m_nFrameRate == 0) h.m_nFrameRate = 60;
    if (!ValidateOldHeader(h, err)) return false;
    const size_t cells = static_cast<size_t>(h.m_nWidth) * OLD_STAGE_HEIGHT;
    // Checked before the map is allocated. Blocks are stored for every cell, at most 512 * 21 =
    // 10752, while characters and items follow as lists of positions.
    if (!r.Has(cells * sizeof(BlockDef))) return Fail(err, Truncated());
    map.assign(cells, OldStageCell{});
    for (OldStageCell& c : map) stage::GetBlock(r, c.m_Block);
    const std::string& outside = STAGE_JP("ステージの外に置かれたものがあります。");
    uint32_t n = r.U32();
    if (!r.Ok()) return Fail(err, Truncated());
    for (uint32_t i = 0; i < n; ++i) {
        uint16_t x = r.U16(), y = r.U16();
        if (!r.Ok()) return Fail(err, Truncated());
        if (x >= h.m_nWidth || y >= OLD_STAGE_HEIGHT) return Fail(err, outside);
        if (!OldStage_ReadChara(r, map[x + static_cast<size_t>(y) * h.m_nWidth], err)) return false;
    }
    uint32_t m = r.U32();
    if (!r.Ok()) return Fail(err, Truncated());
    for (uint32_t i = 0; i < m; ++i) {
        uint16_t x = r.U16(), y = r.U16();
        if (!r.Ok()) return Fail(err, Truncated());
        if (x >= h.m_nWidth || y >= OLD_STAGE_HEIGHT) return Fail(err, outside);
        if (!OldStage_ReadItem(r, map[x + static_cast<size_t>(y) * h.m_nWidth], err)) return false;
    }
    if (bReplay && words) {
        uint32_t k = r.U32();
        // Dividing the remaining bytes avoids the overflow that k * 4 could have in 32 bits.
        if (!r.Ok() || r.Remaining() / 4 < k) return Fail(err, Truncated());
        words->resize(k);
        for (int32_t& w : *words) w = r.I32();
    }
    return true;
}

// Writes only the fields the old header has. Gravity, hit level and the rest stay as
// InitNewStageHeader set them, so that call must come first.
void OldStage_ConvertHeader(StageHeader& dst, const OldStageHeader& src) {
    dst.m_nBackNo = src.m_nBackNo;
    dst.m_nWidthPx = src.m_nWidthPx;
    dst.m_nWidth = src.m_nWidth;
    dst.m_nWidthShift = src.m_nWidthShift;
    dst.m_nTime = src.m_nTime;
    dst.m_dwSwitch = src.m_dwSwitch;
    dst.m_nScrollX = src.m_nScroll;
    std::memcpy(dst.m_szMidi, src.m_szMidi, sizeof dst.m_szMidi);
    dst.m_nFrameRate = src.m_nFrameRate;
    dst.m_nHeight = OLD_STAGE_HEIGHT;
    dst.m_nHeightPx = OLD_STAGE_HEIGHT * 32;
}

// Copies by byte offset: 0 to 6 stay, 7 to 18 move to 10 to 21, and 19 moves to 22. The last four
// old bytes are dropped, and the other bytes of dst keep their values. A change to the layout of
// ActionPage must be followed here.
void OldStage_ConvertAction(ActionPage& dst, const int8_t (&src)[OLD_PAGE_SIZE]) {
    auto* d = reinterpret_cast<int8_t*>(&dst);
    std::memcpy(d + 0, src + 0, 7);
    std::memcpy(d + 10, src + 7, 12);
    d[22] = src[19];
}

void OldStage_ConvertCell(StageCell& dst, const OldStageCell& src) {
    auto* b = reinterpret_cast<int8_t*>(&dst.m_Block);
    std::memcpy(b, &src.m_Block, 8);
    dst.m_Block.m_dwSwitchMask = src.m_Block.m_dwSwitchMask;
    std::memcpy(reinterpret_cast<int8_t*>(&dst.m_Chara), src.m_Chara, OLD_CHARA_BASE);
    for (int i = 0; i < ACTION_PAGES; ++i) OldStage_ConvertAction(dst.m_Chara.m_Pages[i], src.m_CharaPages[i]);
    auto* it = reinterpret_cast<int8_t*>(static_cast<ItemDefData*>(&dst.m_Item));
    // Old item bytes 16 to 23 are not carried over; the text goes through SetItemText instead,
    // with its length taken from the parsed vector.
    std::memcpy(it, src.m_Item, 16);
    it[24] = src.m_Item[24];
    it[25] = src.m_Item[25];
    if (!src.m_Text.empty()) SetItemText(dst.m_Item, src.m_Text.data(), static_cast<int>(src.m_Text.size()));
    else dst.m_Item.m_nTextLen = 0;
    for (int i = 0; i < ACTION_PAGES; ++i) OldStage_ConvertAction(dst.m_Item.m_Pages[i], src.m_ItemPages[i]);
}

// Must run just once per cell: a pass value of 2 becomes 0, and a second run would turn that into
// -1. The kind and team follow from the graphic number, whatever the file held.
void OldStage_FixValues(StageCell& c) {
    int8_t& pass = c.m_Block.m_nPassTeam;
    if (pass == 0) pass = -1;
    else if (pass == 2) pass = 0;
    CharaDef& ch = c.m_Chara;
    if (ch.m_nGraphic == 0) {
        ch.m_nKind = 0;
        ch.m_nTeam = 0;
    } else if (ch.m_nGraphic == 1) {
        ch.m_nKind = 1;
        ch.m_nTeam = 0;
    } else {
        ch.m_nKind = 2;
        ch.m_nTeam = 1;
    }
    ch.m_nGroup = FixGroup(ch.m_nGroup);
    for (ActionPage& p : ch.m_Pages) FixPage(p);
    for (ActionPage& p : c.m_Item.m_Pages) FixPage(p);
}

void OldStage_FreeTexts(std::vector<OldStageCell>& cells) {
    for (OldStageCell& c : cells) {
        c.m_Text.clear();
        c.m_Text.shrink_to_fit();
    }
}

bool OldStage_Convert(const OldStageHeader& oh, const std::vector<OldStageCell>& oldMap,
                      const std::vector<OldStageCell>& oldPens, StageModel& out) {
    InitNewStageHeader(&out.header);
    OldStage_ConvertHeader(out.header, oh);
    out.cells.assign(oldMap.size(), StageCell{});
    // The first copy only serves to get the graphic numbers, from which the kinds are set for
    // SetDefaultParams. The defaults may overwrite file values, so the cells are copied again
    // below.
    for (size_t i = 0; i < oldMap.size(); ++i) OldStage_ConvertCell(out.cells[i], oldMap[i]);
    for (StageCell& c : out.cells) {
        const int8_t g = c.m_Chara.m_nGraphic;
        c.m_Chara.m_nKind = static_cast<int8_t>(g == 0 ? 0 : g == 1 ? 1 : 2);
    }
    SetDefaultParams(out.cells, 1);
    SetDefaultParams(out.pens, 1);
    for (size_t i = 0; i < oldMap.size(); ++i) OldStage_ConvertCell(out.cells[i], oldMap[i]);
    for (size_t i = 0; i < oldPens.size() && i < out.pens.size(); ++i) OldStage_ConvertCell(out.pens[i], oldPens[i]);
    for (StageCell& c : out.cells) OldStage_FixValues(c);
    for (StageCell& c : out.pens) OldStage_FixValues(c);
    if (out.header.m_nWidth < 32 && !SetStageWidthWith(&out.header, &out.cells, 32, nullptr, out.pens)) return false;
    out.header.m_nScrollMinY = 3;
    out.header.m_nScrollMaxY = 3;
    out.header.m_nScrollMinX = 0;
    // Computed after the widening, so a stage of 16 columns gets 32 - 20 = 12.
    out.header.m_nScrollMaxX = out.header.m_nWidth - 20;
    return true;
}

// Returns 0 with err unchanged when the file cannot be read for a reason other than its size, or
// when the conversion fails.
int ReadOldStageModel(const char* path, bool bReplay, StageModel& out, std::string& err) {
    std::vector<uint8_t> bytes;
    bool tooLarge = false;
    if (!stage::ReadWholeFile(path, bytes, STAGE_FILE_MAX, &tooLarge)) {
        if (tooLarge) err = StageLoadErrorText(path, STAGE_JP("ファイルが大きすぎます。"));
        return 0;
    }
    OldStageHeader oh{};
    std::vector<OldStageCell> oldMap, oldPens;
    std::string reason;
    if (!OldStage_Parse(bytes, bReplay, out.version, oh, oldMap, oldPens, bReplay ? &out.words : nullptr, reason)) {
        err = StageLoadErrorText(path, reason);
        return 0;
    }
    out.bHasWords = bReplay;
    out.bImported = true;
    ReadEditDefaults(out);
    const bool converted = OldStage_Convert(oh, oldMap, oldPens, out);
    OldStage_FreeTexts(oldMap);
    OldStage_FreeTexts(oldPens);
    return converted ? 1 : 0;
}
