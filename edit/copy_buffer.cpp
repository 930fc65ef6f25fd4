// The editor's copies of parts: an item definition copied with its own
// copy of the message text.
#include "edit/edit_scene.h"

void CopyItemDef(ItemDef* dst, const ItemDef* src) {
    if (!dst || !src || dst == src) return;
    // The text member copies its bytes: the destination never shares them.
    *dst = *src;
}
