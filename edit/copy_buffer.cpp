// The editor's copies of parts: heap copies for the clipboards, and an item
// definition copied with its own copy of the message text.
#include <new>

#include "edit/edit_scene.h"
#include "platform/log/log.h"

namespace {

// The stored bytes of src and, when its length field says it has one, its
// own copy of the text. False when the text cannot be allocated (dst then
// has no text).
bool CopyItemBytesAndText(ItemDef* dst, const ItemDef* src) {
    static_cast<ItemDefData&>(*dst) = *src;
    dst->m_Text.Reset();
    if (src->m_nTextLen <= 0 || !src->m_Text.Get()) return true;
    try {
        dst->m_Text = src->m_Text;
    } catch (const std::bad_alloc&) {
        dst->m_Text.Reset();
        dst->m_nTextLen = 0;
        return false;
    }
    return true;
}

// The slot's record replaced by a copy of src. The copy is made before the
// old record goes, so src may be the slot's own record.
template <class T>
void DupRecord(T** slot, const T* src) {
    if (!slot || !src) return;
    T* copy = new (std::nothrow) T(*src);
    delete *slot;
    *slot = copy;
    if (!copy) MemoryErrBox();
}

} // namespace

void CopyItemDef(ItemDef* dst, const ItemDef* src) {
    if (!dst || !src || dst == src) return;
    if (!CopyItemBytesAndText(dst, src)) MemoryErrBox();
}

void DupBlockDef(BlockDef** slot, const BlockDef* src) { DupRecord(slot, src); }
void DupCharaDef(CharaDef** slot, const CharaDef* src) { DupRecord(slot, src); }
void DupActionPage(ActionPage** slot, const ActionPage* src) { DupRecord(slot, src); }

void DupItemDef(ItemDef** slot, const ItemDef* src) {
    if (!slot || !src) return;
    ItemDef* copy = new (std::nothrow) ItemDef;
    if (copy && !CopyItemBytesAndText(copy, src)) {
        delete copy;
        copy = nullptr;
    }
    delete *slot; // its text goes with it
    *slot = copy;
    if (!copy) MemoryErrBox();
}
