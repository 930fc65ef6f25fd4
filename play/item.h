// An item lying in the stage or carried by a character: a collectable, a
// message or a switch effect, made from an item definition.
#pragma once

#include <cstdint>
#include <vector>

#include "play/game_object.h"

class Item : public GameObject {
public:
    Item();
    ~Item() override = default;
    Item(const Item&) = default;
    Item& operator=(const Item&) = default;

    // A size byte of 0 is written back into def as 1.
    void SetParameter(int serial, ItemDef* def, int carried);
    void SetPos(int column, int row);
    void Draw(SD* target, int still);
    // The message text of the definition it was made from (not owned; null none).
    const char* Text() const { return m_pText; }

    uint32_t m_dwSwitchMask = 0;
    int32_t m_bCarried = 0;
    ItemDefData m_ItemDef{};
    const char* m_pText = nullptr;
    int32_t m_nTextSize = 0;
};

// The free items of the running stage.
extern std::vector<Item> g_Items;
