/*
 * Converts whole stages, replays and palettes between their file bytes and the records of the
 * editor and the game. Loading goes in two steps: ReadStageModel parses everything into a
 * StageModel, and CommitStageModel then hands the finished parts to the caller, so a bad file does
 * not disturb the stage in use. Each read function has a write function with the same field order,
 * and the two must change together. Counts and sizes from the file are checked before they size a
 * buffer or index the map. Failures travel up as false with a reason, which gets the path added
 * near the top.
 */
#include "stage/stage_file.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "stage/model.h"
#include "stage/old_stage.h"
#include "stage/record_io.h"
#include "stage/schema.h"
#include "stage/stage_sys.h"

using stage::ByteReader;
using stage::ByteWriter;

namespace {

const std::string& Truncated() { return STAGE_JP("ファイルが途中で終わっています。"); }

// Returns false in every case, so a check can set the reason and leave in one statement.
bool Fail(std::string& err, const std::string& reason) {
    err = reason;
    return false;
}

// True when the fixed-size text holds its NUL.
template <size_t N>
bool Terminated(const char (&s)[N]) { return std::memchr(s, 0, N) != nullptr; }

bool ReadNames(ByteReader& r, NameTable& names, std::string& err) {
    stage::Get(r, names);
    if (!r.Ok()) return Fail(err, Truncated());
    // The names are fixed arrays used as text; one filled to the last byte without a NUL would be
    // read past its end.
    for (const auto& n : names)
        if (!Terminated(n)) return Fail(err, STAGE_JP("名前に終端がありません。"));
    return true;
}

// Pages in the disk form: a count, then {index, 30 bytes} each. present[i]
// marks the pages read.
bool ReadPages(ByteReader& r, ActionPage (&pages)[ACTION_PAGES], bool (&present)[ACTION_PAGES], std::string& err) {
    uint32_t count = r.U32();
    if (!r.Ok()) return Fail(err, Truncated());
    // No memory is reserved by count, so a count that is too large ends as a truncated file once
    // the bytes run out.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = r.U32();
        ActionPage page{};
        stage::GetPage(r, page);
        if (!r.Ok()) return Fail(err, Truncated());
        // Checked before the index is used. Pages may come in any order, and if an index repeats,
        // the later page stays.
        if (index >= ACTION_PAGES) return Fail(err, STAGE_JP("アクションページの番号が正しくありません。"));
        pages[index] = page;
        present[index] = true;
    }
    return true;
}

void WritePages(ByteWriter& w, const ActionPage (&pages)[ACTION_PAGES]) {
    uint32_t count = 0;
    // The count stands before the pages, so this pass must use the same test as the loop below.
    // Pages left out are filled in by the reader through present.
    for (const ActionPage& p : pages) count += IsPageUsed(p) ? 1 : 0;
    w.U32(count);
    for (uint32_t i = 0; i < ACTION_PAGES; ++i) {
        if (!IsPageUsed(pages[i])) continue;
        w.U32(i);
        stage::PutPage(w, pages[i]);
    }
}

// Group numbers of files older than version 96.
int8_t TranslateOldGroup(int8_t g) {
    // Two runs are shifted: 2 to 32 become 6 to 36, and 33 to 63 become 66 to 96. Negative numbers
    // and those above 63 end at 126.
    if (g == 0) return 0;
    if (g == 1) return 3;
    if (g >= 2 && g <= 32) return static_cast<int8_t>(g + 4);
    if (g >= 33 && g <= 63) return static_cast<int8_t>(g + 33);
    return 126;
}

bool ValidateHeader(const StageHeader& h, std::string& err) {
    bool widthOk = false;
    // Width must be a power of two from 32 to 512 with its matching shift, such as 64 with 6,
    // because cells are found by x + (y << shift). A wrong shift would mix up the rows or leave
    // the map.
    for (int s = 5; s <= 9; ++s)
        if (h.m_nWidth == (1 << s) && h.m_nWidthShift == s) widthOk = true;
    // The product is reached with a width already known to be at most 512, so it cannot overflow;
    // 64 cells need 2048 pixels. The height test below relies on the same order.
    if (!widthOk || h.m_nWidthPx != h.m_nWidth * 32) return Fail(err, STAGE_JP("ステージの幅が正しくありません。"));
    if (h.m_nHeight < 15 || h.m_nHeight > 512 || h.m_nHeightPx != h.m_nHeight * 32)
        return Fail(err, STAGE_JP("ステージの高さが正しくありません。"));
    if (h.m_nHitLevel < 1 || h.m_nHitLevel > 19) return Fail(err, STAGE_JP("当たり判定レベルが正しくありません。"));
    if (h.m_nFrameRate <= 0) return Fail(err, STAGE_JP("フレームレートが正しくありません。"));
    if (h.m_nBackNo < 0 || h.m_nBackNo > 9) return Fail(err, STAGE_JP("背景番号が正しくありません。"));
    if (!Terminated(h.m_szMidi)) return Fail(err, STAGE_JP("MIDIファイル名に終端がありません。"));
    return true;
}

const std::string& OutsideMap() { return STAGE_JP("ステージの外に置かれたものがあります。"); }

} // namespace

bool IsVersionValid(const char v[4]) {
    // Accepts three digits and a NUL, such as "096"; a shorter number without leading zeros fails.
    for (int i = 0; i < 3; ++i)
        if (v[i] < '0' || v[i] > '9') return false;
    return v[3] == 0;
}

int VersionNumber(const char v[4]) {
    int n = 0;
    // Stops at the first byte that is no digit, so "096" gives 96.
    for (int i = 0; i < 4 && v[i] >= '0' && v[i] <= '9'; ++i) n = n * 10 + (v[i] - '0');
    return n;
}

bool ReadCharaDef(ByteReader& r, CharaDef& c, const char fileVersion[4], std::string& err) {
    ClearChara(c);
    stage::GetCharaBase(r, c);
    if (!r.Ok()) return Fail(err, Truncated());
    // Uses the version of the file being read, since g_nFileVersion still holds the previous one
    // until the load is committed.
    if (VersionNumber(fileVersion) < 96) c.m_nGroup = TranslateOldGroup(c.m_nGroup);
    // Remembers which pages came from the file, because a page read as all zeros looks the same as
    // one that was left out.
    bool present[ACTION_PAGES] = {};
    if (!ReadPages(r, c.m_Pages, present, err)) return false;
    // Pages not in the file take the defaults of a page of kind 0. An empty
    // record (kind 0) has no column in the tables and keeps zero pages.
    if (c.m_nKind != 0)
        for (int i = 0; i < ACTION_PAGES; ++i)
            if (!present[i]) c.m_Pages[i] = DefaultZeroPage(PARAM_KIND_CHARA, c.m_nKind == 1);
    return true;
}

void WriteCharaDef(ByteWriter& w, const CharaDef& c) {
    stage::PutCharaBase(w, c);
    WritePages(w, c.m_Pages);
}

bool ReadItemDef(ByteReader& r, ItemDef& item, std::string& err) {
    ClearItem(item);
    stage::GetItemBase(r, item);
    int32_t len = r.I32();
    if (!r.Ok()) return Fail(err, Truncated());
    // The address and length stored in the base record are dropped; the separate length just read
    // decides, and SetItemText attaches the text. Zero or a negative length means no text.
    item.m_dwTextAddr = 0;
    item.m_nTextLen = 0;
    if (len > 0) {
        if (len > ITEM_TEXT_MAX) return Fail(err, STAGE_JP("メッセージが長すぎます。"));
        // The limit and the remaining bytes are both checked before the buffer is made.
        if (!r.Has(static_cast<size_t>(len))) return Fail(err, Truncated());
        std::vector<char> text(static_cast<size_t>(len));
        r.Bytes(text.data(), text.size());
        // The length includes the NUL: "Hi" is stored with length 3.
        if (text.back() != 0) return Fail(err, STAGE_JP("メッセージに終端がありません。"));
        SetItemText(item, text.data(), len);
    }
    bool present[ACTION_PAGES] = {};
    if (!ReadPages(r, item.m_Pages, present, err)) return false;
    // Unlike characters, items get default pages without a test for an empty record, and they use
    // the player column of the tables.
    for (int i = 0; i < ACTION_PAGES; ++i)
        if (!present[i]) item.m_Pages[i] = DefaultZeroPage(PARAM_KIND_ITEM, true);
    return true;
}

void WriteItemDef(ByteWriter& w, const ItemDef& item) {
    // The length always follows the text held; the address slot is zero.
    ItemDefData base = item;
    // base is a copy of the plain data part, so the item itself keeps its fields while the copy is
    // adjusted for the file.
    base.m_nTextLen = item.m_Text.Size();
    base.m_dwTextAddr = 0;
    stage::PutItemBase(w, base);
    // This second length is the one ReadItemDef goes by; it must match the number of text bytes
    // that follow.
    w.I32(item.m_Text.Size());
    if (item.m_Text.Get()) w.Bytes(item.m_Text.Get(), static_cast<size_t>(item.m_Text.Size()));
    WritePages(w, item.m_Pages);
}

bool ReadPalette(ByteReader& r, std::vector<StageCell>& pens, NameTable& blockNames, NameTable& charaNames,
                 NameTable& itemNames, const char fileVersion[4], std::string& err) {
    // The file holds the three name tables, then the blocks of all pens, then all characters, then
    // all items. Characters and items vary in length, so nothing can be skipped or read out of
    // turn.
    if (!ReadNames(r, blockNames, err) || !ReadNames(r, charaNames, err) || !ReadNames(r, itemNames, err))
        return false;
    // Starts from fresh pens of the full count, so the loops below fill exactly STAGE_PENS records
    // whatever the vector held before.
    pens.assign(STAGE_PENS, StageCell{});
    for (StageCell& p : pens) stage::GetBlock(r, p.m_Block);
    if (!r.Ok()) return Fail(err, Truncated());
    for (StageCell& p : pens)
        if (!ReadCharaDef(r, p.m_Chara, fileVersion, err)) return false;
    for (StageCell& p : pens)
        if (!ReadItemDef(r, p.m_Item, err)) return false;
    return true;
}

void WritePalette(ByteWriter& w, const std::vector<StageCell>& pens, const NameTable& blockNames,
                  const NameTable& charaNames, const NameTable& itemNames) {
    stage::Put(w, blockNames);
    stage::Put(w, charaNames);
    stage::Put(w, itemNames);
    for (int i = 0; i < STAGE_PENS; ++i) stage::PutBlock(w, CheckedAt(pens, i).m_Block);
    for (int i = 0; i < STAGE_PENS; ++i) WriteCharaDef(w, CheckedAt(pens, i).m_Chara);
    for (int i = 0; i < STAGE_PENS; ++i) WriteItemDef(w, CheckedAt(pens, i).m_Item);
}

// Fills out directly, so after a failure it is partly written and must be thrown away;
// ParsePaletteFile and the stage loader both read into temporaries for this reason.
bool ParseStageFile(const std::vector<uint8_t>& bytes, bool bReplay, StageModel& out, std::string& err) {
    ByteReader r(bytes);
    if (!r.Bytes(out.version, 4)) return Fail(err, Truncated());
    if (!IsVersionValid(out.version)) return Fail(err, STAGE_JP("バージョンが正しくありません。"));
    if (!ReadPalette(r, out.pens, out.blockNames, out.charaNames, out.itemNames, out.version, err)) return false;
    stage::GetHeader(r, out.header);
    if (!r.Ok()) return Fail(err, Truncated());
    // Has to come before the cell count and the shifts below, which use the header's numbers as
    // they are. The largest map that passes has 512 * 512 = 262144 cells.
    if (!ValidateHeader(out.header, err)) return false;
    const StageHeader& h = out.header;
    const size_t cells = static_cast<size_t>(h.m_nWidth) * static_cast<size_t>(h.m_nHeight);
    // The block layer must be there before the map is sized for it.
    if (!r.Has(cells * sizeof(BlockDef))) return Fail(err, Truncated());
    out.cells.assign(cells, StageCell{});
    for (StageCell& c : out.cells) stage::GetBlock(r, c.m_Block);

    uint32_t n = r.U32();
    if (!r.Ok()) return Fail(err, Truncated());
    for (uint32_t i = 0; i < n; ++i) {
        uint16_t x = r.U16(), y = r.U16();
        if (!r.Ok()) return Fail(err, Truncated());
        // x needs its own test: with width 32, x = 32 and y = 0 would give index 32, a valid cell
        // but the first one of the next row.
        if (x >= h.m_nWidth || y >= h.m_nHeight) return Fail(err, OutsideMap());
        // A position that occurs twice is read into the same record again, so the later one
        // remains.
        if (!ReadCharaDef(r, out.cells[x + (static_cast<size_t>(y) << h.m_nWidthShift)].m_Chara, out.version, err))
            return false;
    }
    uint32_t m = r.U32();
    if (!r.Ok()) return Fail(err, Truncated());
    for (uint32_t i = 0; i < m; ++i) {
        uint16_t x = r.U16(), y = r.U16();
        if (!r.Ok()) return Fail(err, Truncated());
        if (x >= h.m_nWidth || y >= h.m_nHeight) return Fail(err, OutsideMap());
        if (!ReadItemDef(r, out.cells[x + (static_cast<size_t>(y) << h.m_nWidthShift)].m_Item, err)) return false;
    }
    // Tells CommitStageModel whether words were read. Without bReplay any input words at the end
    // of the file are left unread.
    out.bHasWords = bReplay;
    if (bReplay) {
        uint32_t k = r.U32();
        // Dividing the rest by 4 avoids the overflow k * 4 could have, and it keeps resize from
        // reserving more words than the file holds.
        if (!r.Ok() || r.Remaining() / 4 < k) return Fail(err, Truncated());
        out.words.resize(k);
        for (int32_t& word : out.words) word = r.I32();
    }
    return true;
}

void BuildStageFile(ByteWriter& w, const StageHeader& h, const std::vector<StageCell>& map,
                    const std::vector<StageCell>& pens, const NameTable& blockNames, const NameTable& charaNames,
                    const NameTable& itemNames, const ReplayBuffer* inputs) {
    w.Bytes(g_szVersion, 4);
    WritePalette(w, pens, blockNames, charaNames, itemNames);
    stage::PutHeader(w, h);
    const long long cells = static_cast<long long>(h.m_nWidth) * h.m_nHeight;
    for (long long i = 0; i < cells; ++i) stage::PutBlock(w, CheckedAt(map, i).m_Block);
    auto cellAt = [&](int x, int y) -> const StageCell& {
        return CheckedAt(map, x + (static_cast<long long>(y) << h.m_nWidthShift));
    };
    // Both counts are taken before writing because each stands ahead of its records. The
    // conditions here must equal those of the two writing loops, or the reader would lose its
    // place.
    uint32_t n = 0, m = 0;
    for (int y = 0; y < h.m_nHeight; ++y)
        for (int x = 0; x < h.m_nWidth; ++x) {
            // A cell without a graphic number has its character left out of the file, whatever its
            // other fields hold; items go by their number in the same way. On loading such cells
            // come back empty.
            n += cellAt(x, y).m_Chara.m_nGraphic != 0;
            m += cellAt(x, y).m_Item.m_nItemNo != 0;
        }
    w.U32(n);
    for (int y = 0; y < h.m_nHeight; ++y)
        for (int x = 0; x < h.m_nWidth; ++x)
            if (cellAt(x, y).m_Chara.m_nGraphic != 0) {
                w.U16(static_cast<uint16_t>(x));
                w.U16(static_cast<uint16_t>(y));
                WriteCharaDef(w, cellAt(x, y).m_Chara);
            }
    w.U32(m);
    for (int y = 0; y < h.m_nHeight; ++y)
        for (int x = 0; x < h.m_nWidth; ++x)
            if (cellAt(x, y).m_Item.m_nItemNo != 0) {
                w.U16(static_cast<uint16_t>(x));
                w.U16(static_cast<uint16_t>(y));
                WriteItemDef(w, cellAt(x, y).m_Item);
            }
    // Without inputs not even a zero count is written, so such a file has to be read with bReplay
    // false.
    if (inputs) {
        w.U32(static_cast<uint32_t>(inputs->m_Words.size()));
        for (int32_t word : inputs->m_Words) w.I32(word);
    }
}

std::string StageLoadErrorText(const char* path, const std::string& reason) {
    return STAGE_JP("ファイル「") + path + STAGE_JP("」を読み込めませんでした。\n") + reason;
}

const std::string& MemoryLoadErrorText() { return STAGE_JP("メモリ不足により、ファイルの読み込みに失敗しました！"); }

int ReadStageModel(const char* path, bool bReplay, StageModel& out, std::string& err, bool& bOutOfMemory) {
    err.clear();
    bOutOfMemory = false;
    try {
        const char* dot = std::strrchr(path, '.');
        // The extension picks the reader: "cave.stg7_123" goes to the old one, while
        // "cave.stg7k123" differs at the fifth letter and is parsed below.
        if (dot && (std::strncmp(dot + 1, "stg7_", 5) == 0 || std::strncmp(dot + 1, "rpl7_", 5) == 0))
            return ReadOldStageModel(path, bReplay, out, err);
        std::vector<uint8_t> bytes;
        bool tooLarge = false;
        if (!stage::ReadWholeFile(path, bytes, STAGE_FILE_MAX, &tooLarge)) {
            // err stays empty when the file could not be read for another reason, and
            // LoadStageFile then returns 0 without a message.
            if (tooLarge) err = StageLoadErrorText(path, STAGE_JP("ファイルが大きすぎます。"));
            return 0;
        }
        std::string reason;
        if (!ParseStageFile(bytes, bReplay, out, reason)) {
            err = StageLoadErrorText(path, reason);
            return 0;
        }
        return 1;
    } catch (const std::bad_alloc&) {
        // Reported by a flag instead of a text, so that the caller can show the memory message and
        // close the program.
        bOutOfMemory = true;
        return 0;
    }
}

int CommitStageModel(StageModel& model, StageHeader* header, std::vector<StageCell>* map,
                     std::vector<StageCell>* pens, NameTable* blockNames, NameTable* charaNames,
                     NameTable* itemNames, ReplayBuffer* inputs, std::vector<StageCell>* undo, int bUndo) {
    std::vector<StageCell> newUndo;
    try {
        // Allocated before any of the caller's data changes, so running out of memory here leaves
        // the old stage whole. It gets one empty cell for each cell of the map.
        if (bUndo) newUndo.assign(model.cells.size(), StageCell{});
    } catch (const std::bad_alloc&) {
        stage::ErrorBox(MemoryLoadErrorText());
        stage::PostClose();
        return 0;
    }
    // Must come before the swaps, which empty the model of its new data.
    if (model.bImported) ApplyImportedEditData(model);
    std::memcpy(g_nFileVersion, model.version, 4);
    if (header) *header = model.header;
    // Swapping avoids copying the cells; the model takes the old ones and frees them when it is
    // destroyed. Targets passed as null are skipped.
    if (map) map->swap(model.cells);
    if (pens) pens->swap(model.pens);
    if (blockNames) std::memcpy(*blockNames, model.blockNames, sizeof(NameTable));
    if (charaNames) std::memcpy(*charaNames, model.charaNames, sizeof(NameTable));
    if (itemNames) std::memcpy(*itemNames, model.itemNames, sizeof(NameTable));
    if (inputs && model.bHasWords) inputs->m_Words.swap(model.words);
    // With bUndo 0 newUndo is empty, so a given undo map is emptied rather than kept from the
    // previous stage.
    if (undo) undo->swap(newUndo);
    return 1;
}

int LoadStageFile(StageHeader* header, std::vector<StageCell>* map, std::vector<StageCell>* pens,
                  NameTable* blockNames, NameTable* charaNames, NameTable* itemNames, ReplayBuffer* inputs,
                  const char* path, std::vector<StageCell>* undo, int bUndo) {
    StageModel model;
    std::string err;
    bool oom = false;
    // Passing a buffer for the inputs is what makes the file be read as a replay.
    if (!ReadStageModel(path, inputs != nullptr, model, err, oom)) {
        if (oom) {
            stage::ErrorBox(MemoryLoadErrorText());
            stage::PostClose();
        } else if (!err.empty()) {
            stage::ErrorBox(err);
        }
        return 0;
    }
    return CommitStageModel(model, header, map, pens, blockNames, charaNames, itemNames, inputs, undo, bUndo);
}

int SaveStageFile(const StageHeader* header, const std::vector<StageCell>* map, const std::vector<StageCell>* pens,
                  const NameTable* blockNames, const NameTable* charaNames, const NameTable* itemNames,
                  const ReplayBuffer* inputs, const char* path) {
    ByteWriter w;
    // The file is built completely in memory first, so the path is not touched until all bytes are
    // ready.
    BuildStageFile(w, *header, *map, *pens, *blockNames, *charaNames, *itemNames, inputs);
    if (!stage::WriteWholeFile(path, w.Data())) {
        stage::ErrorBox(STAGE_JP("ファイル「") + path + STAGE_JP("」の保存に失敗しました！"));
        return 0;
    }
    return 1;
}

int FindAndLoadStageWith(const char* name, int (*load)(const char* path)) {
    // The name with its extension replaced (kept whole when it has no dot),
    // then the version digits, most significant first, counting down.
    std::string base = name;
    size_t dot = base.rfind('.');
    std::string current = dot == std::string::npos ? base : base.substr(0, dot + 1) + "stg7k";
    std::string earlier = (dot == std::string::npos ? base : base.substr(0, dot + 1)) + "stg7_";
    char digits[16];
    for (int v = 999; v >= 0; --v) {
        // Gives three digits with leading zeros: 42 becomes "042", and "cave.stg7k" is looked for
        // as "cave.stg7k042".
        std::snprintf(digits, sizeof digits, "%d%d%d", v / 100, v / 10 % 10, v % 10);
        std::string path = current + digits;
        // A file that exists but does not load does not end the search; the next lower version
        // gets its turn.
        if (stage::FileExists(path.c_str()) && load(path.c_str())) return 1;
    }
    // The older naming is tried after all 1000 current ones and covers 299 down to 000, so a file
    // with the current naming wins even if its number is lower.
    for (int v = 299; v >= 0; --v) {
        std::snprintf(digits, sizeof digits, "%d%d%d", v / 100, v / 10 % 10, v % 10);
        std::string path = earlier + digits;
        if (stage::FileExists(path.c_str()) && load(path.c_str())) return 1;
    }
    return 0;
}
