// The editor's on-screen buttons: the table, the enabling rules and the
// toolbar handlers.
#include "edit/edit_scene.h"

ButtonRect g_EditButtons[kEditButtonCount] = {};
void MakeParamButtons() {}

bool EditScene::IsButtonEnabled(int32_t) const { return false; }
bool EditScene::IsPageShown() const { return false; }
void EditScene::BtnLeft20(SD*) {}
void EditScene::BtnLeft1(SD*) {}
void EditScene::BtnRight1(SD*) {}
void EditScene::BtnRight20(SD*) {}
void EditScene::BtnUp15(SD*) {}
void EditScene::BtnUp1(SD*) {}
void EditScene::BtnDown1(SD*) {}
void EditScene::BtnDown15(SD*) {}
void EditScene::BtnMenu(SD*) {}
void EditScene::BtnTestPlay(SD*) {}
void EditScene::BtnSave(SD*) {}
void EditScene::BtnUndo(SD*) {}
void EditScene::BtnGrid(SD*) {}
void EditScene::BtnEditKind(SD*) {}
void EditScene::BtnToolBrush(SD*) {}
void EditScene::BtnToolFill(SD*) {}
void EditScene::BtnToolFacing(SD*) {}
void EditScene::BtnToolPick(SD*) {}
void EditScene::BtnSavePaletteAs(SD*) {}
void EditScene::BtnName(SD*) {}
void EditScene::BtnPagePrev(SD*) {}
void EditScene::BtnPageNext(SD*) {}
void EditScene::BtnPenPrev(SD*) {}
void EditScene::BtnPenNext(SD*) {}
void EditScene::BtnCopyPage(SD*) {}
void EditScene::BtnPastePage(SD*) {}
void EditScene::BtnCopyPart(SD*) {}
void EditScene::BtnPastePart(SD*) {}
void EditScene::BtnParam(SD*) {}
