#include "stage/records.h"

#include <cstring>
#include <string>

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
    auto copy = std::make_unique<char[]>(static_cast<size_t>(size));
    std::memcpy(copy.get(), p, static_cast<size_t>(size));
    m_p = std::move(copy);
    m_nSize = size;
}

void ClearBlock(BlockDef& b) { b = BlockDef{}; }
void ClearChara(CharaDef& c) { c = CharaDef{}; }
void ClearItem(ItemDef& i) {
    static_cast<ItemDefData&>(i) = ItemDefData{};
    i.m_Text.Reset();
}
void ClearCell(StageCell& c) {
    ClearBlock(c.m_Block);
    ClearChara(c.m_Chara);
    ClearItem(c.m_Item);
}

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

void SetItemText(ItemDef& item, const char* text, int size) {
    item.m_Text.Assign(text, size);
    item.m_nTextLen = item.m_Text.Size();
}

void LogOutOfRange() {
    static const std::string line = stage::Jp("||||||||||||||||||||||| 配列外参照 |||||||||||||||||||||||");
    stage::DebugLine(line.c_str());
}
