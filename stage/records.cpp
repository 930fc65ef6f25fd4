/*
 * Defines the shared stage state and the functions that clear records and manage the heap text an
 * item owns. New texts go through SetItemText, which ends or cuts them and sets the length field,
 * while clearing a cell passes down to its block, character and item. Of the cell vectors only the
 * pen table starts filled, with STAGE_PENS zeroed cells.
 */
#include "stage/records.h"

#include <cstring>
#include <string>

#include "host/text/cp932.h"
#include "stage/stage_sys.h"

const char g_szVersion[4] = "421";
char g_nFileVersion[4] = {};

StageHeader g_StageHeader{};
std::vector<StageCell> g_StageCells;
std::vector<StageCell> g_StageCellsUndo;
std::vector<StageCell> g_PartsTable(STAGE_PENS);
NameTable g_szBlockNames{};
NameTable g_szCharaNames{};
NameTable g_szItemNames{};

void ItemText::Assign(const char* p, int size) {
    if (!p || size <= 0) {
        Reset();
        return;
    }
    // The copy is complete before the old buffer is released, so p may point into this object's
    // own text.
    auto copy = std::make_unique<char[]>(static_cast<size_t>(size));
    std::memcpy(copy.get(), p, static_cast<size_t>(size));
    m_p = std::move(copy);
    m_nSize = size;
}

void ClearBlock(BlockDef& b) { b = BlockDef{}; }
void ClearChara(CharaDef& c) { c = CharaDef{}; }
void ClearItem(ItemDef& i) {
    // Assigning through the base type zeroes the stored bytes only, so the text needs its own
    // Reset.
    static_cast<ItemDefData&>(i) = ItemDefData{};
    i.m_Text.Reset();
}
void ClearCell(StageCell& c) {
    ClearBlock(c.m_Block);
    ClearChara(c.m_Chara);
    ClearItem(c.m_Item);
}

// Only the heap text goes; m_nTextLen keeps its value.
void FreeItemText(ItemDef& item) { item.m_Text.Reset(); }
void FreeCellText(StageCell& cell) { FreeItemText(cell.m_Item); }

void FreeCellTexts(std::vector<StageCell>* cells, int bEmpty) {
    if (!cells) return;
    for (StageCell& c : *cells) FreeCellText(c);
    if (bEmpty) {
        cells->clear();
        cells->shrink_to_fit();
    }
}

// A stored text always ends in its NUL and fits ITEM_TEXT_MAX, so that the
// file written from it reads back: a longer text is cut on a character
// boundary and one without its terminator gets it.
void SetItemText(ItemDef& item, const char* text, int size) {
    if (!text || size <= 0) {
        item.m_Text.Reset();
        item.m_nTextLen = 0;
        return;
    }
    size_t len = static_cast<size_t>(size);
    const bool terminated = text[len - 1] == '\0';
    if (terminated) --len;
    constexpr size_t kMaxBytes = ITEM_TEXT_MAX - 1;
    if (terminated && len <= kMaxBytes) {
        item.m_Text.Assign(text, size);
    } else {
        if (len > kMaxBytes) {
            size_t i = 0;
            while (i < len) {
                const size_t n = host::text::IsCp932Lead(static_cast<unsigned char>(text[i])) && i + 1 < len ? 2 : 1;
                // With 2046 bytes taken, a two-byte character would reach 2048, past the limit of
                // 2047, so len becomes 2046 and 2047 bytes are stored.
                if (i + n > kMaxBytes) break;
                i += n;
            }
            len = i;
        }
        // The string supplies the NUL that the len + 1 bytes include.
        std::string cut(text, len);
        item.m_Text.Assign(cut.c_str(), static_cast<int>(len) + 1);
    }
    item.m_nTextLen = item.m_Text.Size();
}

void LogOutOfRange() {
    static const std::string line = stage::Jp("||||||||||||||||||||||| 配列外参照 |||||||||||||||||||||||");
    stage::DebugLine(line.c_str());
}
