#include "play/item.h"

#include "platform/gfx/gfx.h"
#include "play/play_math.h"
#include "play/play_scene.h"

std::vector<Item> g_Items;

namespace {

// The item animation: frame 0 and frame 1 for 15 drawn frames each, repeating.
const AnimeCell kItemCells[] = {{0, 15, 0}, {1, 15, 0}, {ANIME_LOOP, 0, 0}};
const AnimeCell* const kItemAnime[1] = {kItemCells};

} // namespace

Item::Item() : GameObject() {}

void Item::SetParameter(int serial, ItemDef* def, int carried) {
    if (!def) return;
    if (def->m_nPlayerScale == 0) def->m_nPlayerScale = 1;
    m_ItemDef = static_cast<const ItemDefData&>(*def);
    // The text stays with the definition; the item only points at it.
    m_pText = def->m_Text.Get();
    m_nTextSize = def->m_Text.Size();

    // Hit box 18 x 24 standing 7 in from the cell's left, its bottom on the cell's bottom.
    Setup(1, serial, 0, def->m_nItemNo, kItemAnime, 1, 0, 7, 8, 18, 24, 32, 32, 0, 1, 1);

    m_dwSwitchMask = def->m_nSwitch != 0 ? play::Bit(def->m_nSwitch) : 0;
    m_bCarried = carried;
}

void Item::SetPos(int column, int row) {
    const int pad = g_lpPlayScene ? g_lpPlayScene->m_ScrollX.nPad : 0;
    m_dX = (pad + column) * 32 + 7;
    ClampX(2);
    m_dY = (row + 10) * 32 + 8;
    ClampY(2);
}

void Item::Draw(SD* target, int still) {
    if (m_ItemDef.m_bTransparent) return;
    const int frame = still ? Anime_Get(&m_Sprite.anime) : Anime_Step(&m_Sprite.anime);
    const int n = m_Sprite.nImage;
    // 13 items a column, each two cells wide (its two frames side by side).
    const int sx = (frame + 2 * (n / 13)) * 32;
    const int sy = (n % 13) * 32;
    DDBltFast(target, m_Sprite.nScrL, m_Sprite.nScrT, 32, 32, &g_Surface[SURFACE_ITEM], sx, sy, 1);
}
