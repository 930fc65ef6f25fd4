/*
 * Both scenes copy the hand-over globals into members on their first frame, so later changes to
 * those globals do not reach them; after that each frame just clears the back buffer. The four
 * shutdown functions have nothing to free.
 */
#include "app/placeholder_scenes.h"

#include "app/app_globals.h"
#include "app/links.h"

int32_t g_nWorld = 0;
int32_t g_nStage = 0;
int32_t g_nStartLives = 0;
char g_szPlayFile[260] = {};

PlayScene::PlayScene() = default;

void PlayScene::Frame() {
    if (m_nFrames++ == 0) {
        m_nFromScene = g_nPrevScene;
        m_nGameMode = g_nGameMode;
    }
    DDClear(&g_sdBackBuffer, 16);
}

EditScene::EditScene() = default;

void EditScene::Frame() {
    if (m_nFrames++ == 0) m_nFromScene = g_nPrevScene;
    DDClear(&g_sdBackBuffer, 16);
}

void FreePlayItems() {}
void FreeBlockMap() {}
void DestroyPlayer() {}
void DestroyCharacterList() {}
