// The parameter page drawing: the page of a block, a character or an item
// (base page or action page) in place of the palette.
//
// The numbers a page looks up come from stage and palette files unchecked:
// a name is only looked up for numbers 0-64, a picture whose numbers would
// leave its sheet is not drawn, and a page pointer that is not set draws no
// rows.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "edit/edit_scene.h"
#include "edit/edit_sheets.h"
#include "platform/gfx/font.h"
#include "stage/schema.h"
#include "stage/sjis.h"
#include "stage/value_names.h"

namespace {

constexpr auto kBlockTitle = stage::Sjis("^ﾌﾞﾛｯｸﾍﾟｰｼﾞ@");
constexpr auto kCharaTitle = stage::Sjis("^ｷｬﾗﾍﾟｰｼﾞ@");
constexpr auto kItemTitle = stage::Sjis("^ｱｲﾃﾑﾍﾟｰｼﾞ@");
constexpr auto kCharaActionTitle = stage::Sjis("^ｱｸｼｮﾝﾍﾟｰｼﾞ%d@");
constexpr auto kItemActionTitle = stage::Sjis("^ｱｸｼｮﾝﾍﾟｰｼﾞ@%d");
constexpr auto kPageSwitch = stage::Sjis("^ﾍﾟｰｼﾞ@ｷﾘｶｴ");
constexpr const char* kNotApplicable = "----";

// The panel that takes the palette's place.
constexpr int kPanelX = 384, kPanelY = 58, kPanelW = 256, kPanelH = 420;
constexpr int kTitleY = 61; // character and item pages (small font)
constexpr int kPageSwitchX = 510;
constexpr int kPenNoX = 550, kPenNoY = 77;
constexpr int kPictureX = 388, kPictureY = 76;
constexpr int kNameX = 424, kNameY = 92;
constexpr int kLabelX = 384, kValueX = 524;
constexpr int kMarkX = 584;
constexpr int kMessageBytes = 16;

// Buttons whose y places the small pictures of an action page: the rows of
// parameter 6 (graphic, emitted pen) and parameter 10 (item given).
constexpr int kGraphicRowButton = 45;
constexpr int kItemRowButton = 53;

using editsheets::CharaSheet;
using editsheets::IsBit;
using editsheets::OnSheet;
using editsheets::Sheet;

SD* Font10() { return Sheet(SURFACE_FONT10); }

void Text10(SD* dst, int x, int y, const char* text) { DDDrawText(dst, x, y, 10, 10, Font10(), text); }

// The shot pictures the shot sheet holds.
bool OnShotSheet(int s) { return s >= 0 && s <= 26; }
bool IsPen(int p) { return p >= 0 && p < STAGE_PENS; }

// A name of the table for number n; names are looked up for 0-64 only.
void DrawName(SD* dst, const NameTable& names, int n) {
    if (!IsPen(n)) return;
    char name[NAME_SIZE + 1];
    std::memcpy(name, names[n], NAME_SIZE);
    name[NAME_SIZE] = 0;
    g_Font.Draw(dst, kNameX, kNameY, name);
}

void DrawPanel(SD* dst) {
    DDFillRect(dst, kPanelX, kPanelY, kPanelW, kPanelH, 114);
    DDDrawFrame(dst, kPanelX, kPanelY, kPanelW, kPanelH, 1, 31);
}

void DrawPenNo(SD* dst, const EditScene& s) {
    if (s.m_nPageMode == PAGEMODE_PEN) DDDrawTextF(dst, kPenNoX, kPenNoY, 10, 10, Font10(), "No.%d", s.m_nPen);
}

// The pen's part, for the pictures of what an action page emits or gives.
const StageCell* Pen(int p) {
    if (!IsPen(p) || g_PartsTable.empty()) return nullptr;
    return &CheckedAt(g_PartsTable, p);
}

// 16 x 16 marks of an action page, colour key.
void ItemMark(SD* dst, int y, int pen) {
    const StageCell* cell = Pen(pen);
    if (!cell) return;
    const int n = cell->m_Item.m_nItemNo;
    if (!OnSheet(n)) return;
    DDBltFast(dst, kMarkX, y, 16, 16, Sheet(SURFACE_ITEM_SYS), 256 + 32 * (n / 13), 16 * (n % 13), 1);
}
// As the map layer shows the character: a right-facing invulnerable one takes
// x 512 of the mirrored sheet, the column that holds its mark.
void CharaMark(SD* dst, int y, int pen) {
    if (const StageCell* cell = Pen(pen)) editsheets::DrawCharaMark(dst, kMarkX, y, cell->m_Chara);
}
void ShotMark(SD* dst, int y, int s) {
    if (!OnShotSheet(s)) return;
    DDBltFast(dst, kMarkX, y, 16, 16, Sheet(SURFACE_SHOT), 0, 16 * (s + 3), 1);
}

// The pictures of an action page by its kind.
void DrawActionMarks(SD* dst, const ActionPage& page) {
    const int graphicY = g_EditButtons[kGraphicRowButton].y;
    const int itemY = g_EditButtons[kItemRowButton].y;
    switch (page.m_nKind) {
    case 1:
        ShotMark(dst, graphicY, page.m_nGraphic);
        ItemMark(dst, itemY, page.m_nItem);
        break;
    case 11: ItemMark(dst, itemY, page.m_nItem); break;
    case 3: CharaMark(dst, graphicY, page.m_nGraphic); break;
    case 4: ItemMark(dst, graphicY, page.m_nGraphic); break;
    default: break;
    }
}

// How a row's number is printed: the block page prints every number
// signed, the item base page also knows the 16-bit codes and the message.
enum class RowStyle { Block, Plain, ItemBase };

// One row: the label, then the value by name, as a number, as "----" where
// the parameter does not apply, or the first line of the item's message.
void DrawRow(SD* dst, int y, const ParamInfo& info, const void* addr, int code, const ValueName* names,
             const ItemDef* item, RowStyle style) {
    Text10(dst, kLabelX, y, info.szLabel);
    if (!addr) return;
    if (info.nMin == 0 && info.nMax == 0) {
        Text10(dst, kValueX, y, kNotApplicable);
        return;
    }
    if (style == RowStyle::ItemBase && (info.nMin == PARAM_MESSAGE || info.nMax == PARAM_MESSAGE)) {
        const char* text = static_cast<const char*>(addr);
        const int size = item ? item->m_Text.Size() : 0;
        char line[kMessageBytes + 1];
        int n = 0;
        while (n < kMessageBytes && n < size && text[n] != 0 && text[n] != '\n') {
            line[n] = text[n];
            ++n;
        }
        line[n] = 0;
        g_Font.Draw(dst, kValueX, y - 3, line);
        return;
    }
    if (code == PARAM_TEXT) return;

    const uint8_t byte = *static_cast<const uint8_t*>(addr);
    const int value = static_cast<int8_t>(byte);
    for (const ValueName* v = names; v && v->szName; ++v)
        if (v->nValue == value) {
            Text10(dst, kValueX, y, v->szName);
            return;
        }

    char number[16];
    if (style == RowStyle::Block) {
        std::snprintf(number, sizeof number, "%2d", value);
    } else if (code == PARAM_S8) {
        std::snprintf(number, sizeof number, "%2d", value);
    } else if (code == PARAM_U8) {
        std::snprintf(number, sizeof number, "%2u", static_cast<unsigned>(byte));
    } else if (style == RowStyle::ItemBase && (code == PARAM_S16 || code == PARAM_U16)) {
        uint16_t w;
        std::memcpy(&w, addr, sizeof w);
        if (code == PARAM_S16)
            std::snprintf(number, sizeof number, "%2d", static_cast<int>(static_cast<int16_t>(w)));
        else
            std::snprintf(number, sizeof number, "%2u", static_cast<unsigned>(w));
    } else {
        return;
    }
    Text10(dst, kValueX, y, number);
}

// Base pages: row p at 112 + 16p. Action pages: 3 below the row's minus
// button (rows 23 and 24 sit above row 0).
int BaseRowY(int p) { return 112 + 16 * p; }
int ActionRowY(int p) { return g_EditButtons[33 + 2 * p].y + 3; }

// The 25 rows of an action page of a character (kind 3) or item (kind 4).
void DrawActionRows(SD* dst, const EditScene& s, int kind, CharaDef* chara, ItemDef* item, ActionPage* page) {
    for (int p = 0; p < ACTION_PARAMS; ++p) {
        ParamInfo info{};
        GetParamInfo(&info, p, s.m_nActionPage, kind, nullptr, chara, item, page);
        void* addr = nullptr;
        const int code = GetActionParamAddr(&addr, page, p);
        DrawRow(dst, ActionRowY(p), info, addr, code, GetValueNames(kind, s.m_nActionPage, p), nullptr, RowStyle::Plain);
    }
}

bool IsActionIndex(int i) { return i >= 0 && i < ACTION_PAGES; }

} // namespace

void EditScene::DrawBlockPage(SD* dst, const BlockDef& d) {
    DrawPanel(dst);
    DDDrawText(dst, kPanelX, kPanelY, 16, 16, Sheet(SURFACE_FONT16), kBlockTitle.c_str());
    DrawPenNo(dst, *this);

    const int b = static_cast<uint8_t>(d.m_nBlockNo);
    if (OnSheet(b))
        DDBltFast(dst, kPictureX, kPictureY, 32, 32, Sheet(SURFACE_BLOCK), 128 + 32 * (b / 13), 32 * (b % 13), 1);
    DrawName(dst, g_szBlockNames, b);

    if (!m_pPageBlock) return;
    for (int p = 0; p < BLOCK_PARAMS; ++p) {
        ParamInfo info{};
        GetParamInfo(&info, p, 0, PARAM_KIND_BLOCK, m_pPageBlock, nullptr, nullptr, nullptr);
        void* addr = nullptr;
        const int code = GetBlockParamAddr(&addr, m_pPageBlock, p);
        DrawRow(dst, BaseRowY(p), info, addr, code, GetValueNames(PARAM_KIND_BLOCK, 0, p), nullptr, RowStyle::Block);
    }
}

void EditScene::DrawCharaPage(SD* dst, const CharaDef& c) {
    DrawPanel(dst);
    Text10(dst, kPageSwitchX, kTitleY, kPageSwitch.c_str());
    char title[64];

    if (m_nActionPage != 0) {
        std::snprintf(title, sizeof title, kCharaActionTitle.c_str(), m_nActionPage);
        Text10(dst, kPanelX, kTitleY, title);
        if (!IsActionIndex(m_nActionIndex)) return;
        DrawActionMarks(dst, c.m_Pages[m_nActionIndex]);
        if (m_pPageChara)
            DrawActionRows(dst, *this, PARAM_KIND_CHARA, m_pPageChara, nullptr, &m_pPageChara->m_Pages[m_nActionIndex]);
        return;
    }

    Text10(dst, kPanelX, kTitleY, kCharaTitle.c_str());
    DrawPenNo(dst, *this);
    const int g = c.m_nGraphic, f = c.m_nFacing;
    if (OnSheet(g) && IsBit(f) && IsBit(c.m_bSolid)) {
        const int invulnerable = c.m_nLife == 255 ? 1 : 0;
        DDBltFast(dst, kPictureX, kPictureY, 32, 32, CharaSheet(g, f), 256 * c.m_bSolid + 128 * invulnerable,
                  32 * (g % 13), 1);
    }
    DrawName(dst, g_szCharaNames, g);

    if (!m_pPageChara) return;
    for (int p = 0; p < CHARA_PARAMS; ++p) {
        ParamInfo info{};
        GetParamInfo(&info, p, 0, PARAM_KIND_CHARA, nullptr, m_pPageChara, nullptr, nullptr);
        void* addr = nullptr;
        const int code = GetCharaParamAddr(&addr, m_pPageChara, p);
        DrawRow(dst, BaseRowY(p), info, addr, code, GetValueNames(PARAM_KIND_CHARA, 0, p), nullptr, RowStyle::Plain);
    }
}

void EditScene::DrawItemPage(SD* dst, const ItemDef& t) {
    DrawPanel(dst);
    Text10(dst, kPageSwitchX, kTitleY, kPageSwitch.c_str());
    char title[64];

    if (m_nActionPage != 0) {
        std::snprintf(title, sizeof title, kItemActionTitle.c_str(), m_nActionPage);
        Text10(dst, kPanelX, kTitleY, title);
        if (!IsActionIndex(m_nActionIndex)) return;
        DrawActionMarks(dst, t.m_Pages[m_nActionIndex]);
        if (m_pPageItem)
            DrawActionRows(dst, *this, PARAM_KIND_ITEM, nullptr, m_pPageItem, &m_pPageItem->m_Pages[m_nActionIndex]);
        return;
    }

    Text10(dst, kPanelX, kTitleY, kItemTitle.c_str());
    DrawPenNo(dst, *this);
    const int n = t.m_nItemNo;
    if (OnSheet(n)) DDBltFast(dst, kPictureX, kPictureY, 32, 32, Sheet(SURFACE_ITEM_SYS), 64 * (n / 13), 32 * (n % 13), 1);
    DrawName(dst, g_szItemNames, n);

    if (!m_pPageItem) return;
    for (int p = 0; p < ITEM_PARAMS; ++p) {
        ParamInfo info{};
        GetParamInfo(&info, p, 0, PARAM_KIND_ITEM, nullptr, nullptr, m_pPageItem, nullptr);
        void* addr = nullptr;
        const int code = GetItemParamAddr(&addr, m_pPageItem, p);
        DrawRow(dst, BaseRowY(p), info, addr, code, GetValueNames(PARAM_KIND_ITEM, 0, p), m_pPageItem,
                RowStyle::ItemBase);
    }
}
