// The parameter pages' stepping: the minus and plus buttons of each row,
// the wrap and unchanged-value rules, the default cascades, the sound
// preview and the message dialog.
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "app/shell_services.h"
#include "edit/edit_dialogs.h"
#include "edit/edit_scene.h"
#include "play/play_scene.h"
#include "stage/schema.h"

namespace {

// Buttons of the parameter rows: the minus column starts here.
constexpr int kParamButtonX = 484;
constexpr int kParamRowY = 109;
constexpr int kRowHeight = 16;

// The item base page's message and sound rows.
constexpr int kItemRowSound = 22;

// A row's range and unchanged value at the field's own type: unsigned bytes
// read the schema's bytes as 0-255, 16-bit fields sign-extend them.
template <class T>
int FieldValue(int8_t schemaByte) {
    if constexpr (std::is_same_v<T, uint8_t>) return static_cast<uint8_t>(schemaByte);
    else if constexpr (std::is_same_v<T, uint16_t>) return static_cast<uint16_t>(static_cast<int16_t>(schemaByte));
    else return schemaByte;
}

// v + d inside [lo, hi], with a jump to the other end at either end. A
// signed sum past the type's end goes to that end of the range; an unsigned
// sum is taken modulo the type's size first.
template <class T>
int WrapStep(int v, int d, int min, int max) {
    if (v == min && d < 0) return max;
    if (v == max && d > 0) return min;
    int s = v + d;
    if constexpr (std::is_signed_v<T>) {
        if (s > std::numeric_limits<T>::max()) s = max;
        if (s < std::numeric_limits<T>::min()) s = min;
    } else {
        s = static_cast<T>(static_cast<unsigned>(s));
    }
    if (s < min) s = min;
    if (s > max) s = max;
    return s;
}

// One step of a field of type T under the row's descriptor.
template <class T>
void StepField(T* field, int d, const ParamInfo& info) {
    if (!field || d == 0) return;
    T raw;
    std::memcpy(&raw, field, sizeof raw);
    const int v = raw;
    const int min = FieldValue<T>(info.nMin), max = FieldValue<T>(info.nMax);
    int r;
    if (info.nDef != PARAM_UNCHANGED) {
        r = WrapStep<T>(v, d, min, max);
    } else {
        // The unchanged value U sits between hi and lo: after max for a
        // range from 0 up, between -1 and 0 for a range with negatives.
        const int u = FieldValue<T>(PARAM_UNCHANGED);
        const int lo = min > 0 ? min : 0, hi = min >= 0 ? max : -1;
        if (d < 0) {
            if (v == lo) r = u;
            else if (v == u) r = hi;
            else if (v > lo) {
                r = WrapStep<T>(v, d, min, max);
                if (r < lo) r = u;
            } else r = WrapStep<T>(v, d, min, max);
        } else {
            if (v == hi) r = u;
            else if (v == u) r = lo;
            else if (v < hi) {
                r = WrapStep<T>(v, d, min, max);
                if (r > hi) r = u;
            } else r = WrapStep<T>(v, d, min, max);
        }
    }
    raw = static_cast<T>(r);
    std::memcpy(field, &raw, sizeof raw);
}

} // namespace

void StepParamChar(int8_t* field, int32_t step, const ParamInfo& info) { StepField(field, step, info); }
void EditScene::StepParamUChar(uint8_t* field, int32_t step, const ParamInfo& info) { StepField(field, step, info); }
void EditScene::StepParamShort(int16_t* field, int32_t step, const ParamInfo& info) { StepField(field, step, info); }
void EditScene::StepParamUShort(uint16_t* field, int32_t step, const ParamInfo& info) {
    StepField(field, step, info);
}

ActionPage* EditScene::ShownActionPage() const {
    if (m_nActionPage < 1 || m_nActionPage > ACTION_PAGES) return nullptr;
    if (m_nActionIndex < 0 || m_nActionIndex >= ACTION_PAGES) return nullptr;
    if (EditKind() == EDITSTATE_CHARAS && m_pPageChara) return &m_pPageChara->m_Pages[m_nActionIndex];
    if (EditKind() == EDITSTATE_ITEMS && m_pPageItem) return &m_pPageItem->m_Pages[m_nActionIndex];
    return nullptr;
}

void EditScene::GetRowInfo(ParamInfo* info, int32_t row) const {
    GetParamInfo(info, row, m_nActionPage, EditKind(), m_pPageBlock, m_pPageChara, m_pPageItem, ShownActionPage());
}

void EditScene::StepParam(void* field, int32_t step, int32_t row, int32_t code) {
    ParamInfo info{};
    GetRowInfo(&info, row);
    switch (code) {
    case PARAM_S8: StepParamChar(static_cast<int8_t*>(field), step, info); break;
    case PARAM_U8: StepParamUChar(static_cast<uint8_t*>(field), step, info); break;
    case PARAM_S16: StepParamShort(static_cast<int16_t*>(field), step, info); break;
    case PARAM_U16: StepParamUShort(static_cast<uint16_t*>(field), step, info); break;
    default: break; // the message text is not stepped
    }
}

namespace {

// Field and storage code of a row of the shown page; false when the page's
// record is not there (nothing is shown for the edit kind).
bool RowField(const EditScene& s, int row, void** field, int* code) {
    *field = nullptr;
    *code = 0;
    switch (s.EditKind()) {
    case EDITSTATE_BLOCKS:
        if (!s.m_pPageBlock) return false;
        *code = GetBlockParamAddr(field, s.m_pPageBlock, row);
        return true;
    case EDITSTATE_CHARAS:
        if (!s.m_pPageChara) return false;
        if (s.m_nActionPage == 0) {
            *code = GetCharaParamAddr(field, s.m_pPageChara, row);
            return true;
        }
        break;
    case EDITSTATE_ITEMS:
        if (!s.m_pPageItem) return false;
        if (s.m_nActionPage == 0) {
            *code = GetItemParamAddr(field, s.m_pPageItem, row);
            return true;
        }
        break;
    default: return false;
    }
    ActionPage* page = s.ShownActionPage();
    if (!page) return false;
    *code = GetActionParamAddr(field, page, row);
    return true;
}

// A dependent row put back to its default under the records as they are now.
void ResetRow(const EditScene& s, int row) {
    void* field = nullptr;
    int code = 0;
    if (!RowField(s, row, &field, &code) || !field || code == PARAM_TEXT) return;
    ParamInfo info{};
    s.GetRowInfo(&info, row);
    SetParamValue(field, info.nDef, code);
}

void ResetRows(const EditScene& s, int first, int last) {
    for (int r = first; r <= last; ++r) ResetRow(s, r);
}

// The message dialog on the item's text and pause flag; OK stores both.
void EditItemMessage(ItemDef& item) {
    const int size = item.m_Text.Get() ? item.m_Text.Size() : 0;
    const size_t n = size > 0 ? strnlen(item.m_Text.Get(), static_cast<size_t>(size)) : 0;
    const size_t keep = n < sizeof g_szMessageDlg - 1 ? n : sizeof g_szMessageDlg - 1;
    if (keep) std::memcpy(g_szMessageDlg, item.m_Text.Get(), keep);
    g_szMessageDlg[keep] = '\0';
    g_bMessagePause = static_cast<uint8_t>(item.m_bPause);
    DDSetDialogMode(1);
    if (MessageDialog() == 1) {
        try {
            SetItemText(item, g_szMessageDlg, static_cast<int>(std::strlen(g_szMessageDlg)) + 1);
            item.m_bPause = static_cast<int8_t>(g_bMessagePause);
        } catch (const std::bad_alloc&) {
            MemoryErrBox();
        }
    }
    DDSetDialogMode(0);
}

} // namespace

void EditScene::BtnParam(SD*) {
    const MouseState& m = g_EditWork.Mouse;
    const int x = m.pt.x, y = m.pt.y;
    int row;
    if (y >= kParamRowY) row = (y - kParamRowY) / kRowHeight;
    else if (y >= 77 && y <= 92) row = 23;
    else if (y >= 93 && y <= 108) row = 24;
    else return;
    m_nParamRow = row;

    int size = 0;
    if (m.bLeftPush) size = 1;
    else if (m.bRightPush) size = 10;
    else return;
    const int step = (x - kParamButtonX) / kRowHeight == 0 ? -size : size;

    void* field = nullptr;
    int code = 0;
    if (!RowField(*this, row, &field, &code)) return;
    m_bButtonUsed = 1;
    if (field) StepParam(field, step, row, code);

    const int kind = EditKind();
    const bool basePage = kind == EDITSTATE_BLOCKS || m_nActionPage == 0;
    if (kind == EDITSTATE_BLOCKS) {
        if (row == 6) ResetRow(*this, 7);
    } else if (basePage) {
        if (kind == EDITSTATE_CHARAS && row == 12) ResetRows(*this, 13, 19);
        if (kind == EDITSTATE_CHARAS && row == 20) ResetRow(*this, 22);
    } else {
        if (row == 23) ResetRows(*this, 0, 22);
        if (row == 24 && (kind == EDITSTATE_ITEMS || m_pPageChara->m_nKind == 1)) ResetRow(*this, 1);
        if (row == 17) ResetRows(*this, 18, 19);
    }

    if (kind == EDITSTATE_ITEMS && basePage && row == kItemRowSound && field) {
        const int v = *static_cast<const int8_t*>(field);
        PlaySe(v >= 0 && v < 17 ? g_ItemSoundTable[v] : SOUND_DECIDE);
    } else {
        PlaySe(SOUND_DECIDE);
    }

    if (kind == EDITSTATE_ITEMS && basePage && row == ITEM_PARAM_TEXT) EditItemMessage(*m_pPageItem);
}
