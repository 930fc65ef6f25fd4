// The heads-up parts of the play frame: the status bar, the time left, the
// speech bubble over the player and the message windows it queues, and the
// blinking marks over characters that carry an item.
#include <cstring>
#include <string>

#include "app/app_globals.h"
#include "app/shell_services.h"
#include "platform/gfx/font.h"
#include "play/play_math.h"
#include "play/play_scene.h"
#include "stage/sjis.h"

namespace {

constexpr auto kWorld = stage::Sjis("^ﾜｰﾙﾄﾞ@");
constexpr auto kStage = stage::Sjis("^ｽﾃｰｼﾞ@");
constexpr auto kScore = stage::Sjis("^ｽｺｱ@");
constexpr auto kBest = stage::Sjis("^ﾊｲｽｺｱ@");
constexpr int kBubbleFrames = 120;

// Shared by both marker calls of a frame; runs for the whole program.
int g_nMarkerCount = 0;

} // namespace

void PlayScene::DrawStatus(SD* target) {
    SD* f10 = &g_Surface[SURFACE_FONT10];
    SD* f16 = &g_Surface[SURFACE_FONT16];
    SD* acc = &g_Surface[SURFACE_ACCESSORY];
    DDDrawWindow(target, 1, 1, 638, 20, &g_Surface[SURFACE_WINDOW], 1, 31);

    if (g_nGameMode == GAMEMODE_WORLD) {
        DDDrawTextF(target, 8, 1, 10, 10, f10, "%s %d", kWorld.c_str(), g_nWorld);
        DDDrawTextF(target, 8, 11, 10, 10, f10, "%s %d", kStage.c_str(), g_nStage);
    } else {
        DDDrawTextF(target, 8, 3, 16, 16, f16, "%s %d", kStage.c_str(), g_nStage);
    }
    if (g_nGameMode == GAMEMODE_CONSTRUCTION && !g_bTestPlay) {
        DDDrawTextF(target, 152, 1, 10, 10, f10, "%s %dP", kScore.c_str(), g_nScore);
        DDDrawTextF(target, 152, 11, 10, 10, f10, "%s %dP", kBest.c_str(), g_StageFileInfo.m_nPlayBest);
    } else {
        DDDrawTextF(target, 152, 3, 16, 16, f16, "%s %dP", kScore.c_str(), g_nScore);
    }

    DDBltFast(&g_sdBackBuffer, 296, 3, 16, 16, acc, 112, 32, 1);
    DDDrawTextF(target, 312, 3, 16, 16, f16, "%d/%d", m_nCollected, m_nCollectTotal);

    DDDrawText(target, 456, 3, 16, 16, f16, "HP");
    DDBltFast(target, 488, 3, 50, 16, acc, 0, 64, 1);
    const int maxLife = g_Player.m_Def.m_nLife;
    const int bar = play::IDiv(g_Player.m_nLife * 50, maxLife);
    if (bar > 0) DDBltFast(target, 488, 3, bar, 16, acc, 0, bar <= 16 ? 96 : 80, 1);
    if (maxLife != 255) DDDrawTextF(target, 488, 6, 10, 10, f10, "%d", g_Player.m_nLife);

    DDBltFast(&g_sdBackBuffer, 554, 3, 16, 16, acc, 16 * g_Player.m_Def.m_nFlight, 32, 1);
    DDBltFast(target, 586, 3, 16, 16, acc, 96, 0, 1);
    DDDrawTextF(target, 602, 3, 16, 16, f16, "%d", g_nLives);
}

void PlayScene::DrawTime(SD* target, int sound) {
    if (m_nTime == TIME_UNLIMITED) return;
    DDDrawNumber(target, 272, 24, 32, 32, &g_Surface[SURFACE_FONTSP], 192, 288, 1, m_nTime, 3, 0);
    // The count sound on the frame the last 20 seconds tick down.
    if (m_nTime >= 1 && m_nTime <= 20 && CountFrames(2, 60) && sound == 1) PlaySe(SOUND_COUNT);
}

void PlayScene::DrawBubble(SD* target, Player* p) {
    if (m_nBubbleFrames >= kBubbleFrames) return;
    if (m_szBubble[0] != 0) {
        const int x = p->m_Sprite.nScrL + p->m_Sprite.nDrawW / 2 - m_nBubbleW / 2;
        const int y = p->m_Sprite.nScrT - m_nBubbleH - 3;
        DDDrawWindow(target, x, y, m_nBubbleW, m_nBubbleH, &g_Surface[SURFACE_WINDOW], 1, 31);
        g_Font.Draw(target, x + 1, y + 1, m_szBubble);
    }
    m_nBubbleFrames += 1;
}

void PlayScene::DrawMarkers(SD* target, CharacterList* list, int layer) {
    g_nMarkerCount += 1;
    if (g_nMarkerCount <= 63) return;
    // Two pictures side by side, 16 frames each.
    const int f = (g_nMarkerCount - 64) - play::CMod(g_nMarkerCount - 64, 16);
    SD* sheet = &g_Surface[SURFACE_ITEM];
    DDBltBatchStart(0);
    if (list) {
        for (Enemy& c : *list) {
            const Item* item = c.GetCarriedItem();
            if (!item || !c.m_bOnScreen || c.m_Def.m_nLayer != layer || c.m_bTransparent) continue;
            if (item->m_ItemDef.m_bTransparent != 0 || !IsSwitchOn(item->m_dwSwitchMask)) continue;
            const int n = item->m_Sprite.nImage;
            DDBltFast(target, c.m_Sprite.nScrL + c.m_Sprite.nDrawW / 2 - item->m_Sprite.nDrawW / 4,
                      c.m_Sprite.nScrT - item->m_Sprite.nDrawH / 2, 16, 16, sheet, (n / 13 + 8) * 32 + f,
                      play::CMod(n, 13) * 16, 1);
        }
    }
    DDBltBatchFlush();
    if (g_nMarkerCount >= 95) g_nMarkerCount = 0;
}

void PlayScene::SetBubble(const char* text, int item, int queue) {
    (void)item; // every caller passes a text: the item picture plays no part
    // Carriage returns out, the rest moving up.
    std::string plain;
    for (const char* p = text ? text : ""; *p; ++p)
        if (*p != '\r') plain.push_back(*p);
    char cut[PLAY_TEXT_SIZE] = {};
    CopyPlayText(cut, plain.c_str());

    // The back buffer's device context is the host's font measure.
    const FontSize size = g_Font.m_nPitchX != 0 ? g_Font.GetTextSizeFixed(cut) : g_Font.GetTextSize(nullptr, cut);
    const int w = size.cx + 1, h = size.cy + 1;
    if (queue) {
        MessageRecord m;
        std::memcpy(m.text, cut, sizeof m.text);
        m.width = w;
        m.height = h;
        m.nSpare = 0;
        m_Messages.push_back(m);
        return;
    }
    std::memcpy(m_szBubble, cut, sizeof m_szBubble);
    m_nBubbleW = w;
    m_nBubbleH = h;
    m_nBubbleFrames = 0;
}
