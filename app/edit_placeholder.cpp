/*
 * Clears the back buffer on every frame and notes, on the first, the scene that handed over.
 */
#include "app/edit_placeholder.h"

#include "app/app_globals.h"
#include "app/links.h"

EditScene::EditScene() = default;

void EditScene::Frame() {
    if (m_nFrames++ == 0) m_nFromScene = g_nPrevScene;
    DDClear(&g_sdBackBuffer, 16);
}
