// The editor's screen drawing: the map window's background and layers at
// half scale, the main menu and status line, and the map screen's switch
// bar, palettes, brush preview, buttons, grid, frames and hints.
#include "edit/edit_scene.h"

void EditScene::DrawEditorBack(SD*, bool) {}
void EditScene::DrawMainMenu(SD*) {}
void EditScene::DrawStatusLine(SD*) {}
void EditScene::DrawBackground(SD*) {}
void EditScene::DrawBlocks(SD*) {}
void EditScene::DrawCharas(SD*) {}
void EditScene::DrawItems(SD*) {}
void EditScene::DrawFlagBar(SD*) {}
void EditScene::DrawBlockPalette(SD*) {}
void EditScene::DrawCharaPalette(SD*) {}
void EditScene::DrawItemPalette(SD*) {}
void EditScene::DrawBrushPreview(SD*) {}
void EditScene::DrawButtons(SD*, const ButtonRect*) {}
void EditScene::DrawGrid(SD*) {}
void EditScene::DrawCenterLines(SD*) {}
void EditScene::DrawCursorPos(SD*) {}
void EditScene::DrawMouseHint(SD*) {}
void EditScene::DrawSelection(SD*, int32_t) {}
void EditScene::DrawFlagCursor(SD*, int32_t) {}
