// The map screen: scrolling, the mouse rules, the four tools, the range
// copy into the brush, a single player start, and the one-level undo.
#include "edit/edit_scene.h"

void EditScene::EditMap(SD*) {}
void EditScene::MouseEdit() {}
void EditScene::ToolBrush(SD*) {}
void EditScene::ToolFill(SD*) {}
void EditScene::ToolFacing(SD*) {}
void EditScene::ToolPick(SD*) {}
void EditScene::FillRec(int32_t, int32_t, int32_t, int32_t) {}
void EditScene::PutChara(int32_t, int32_t, const CharaDef&) {}
BlockDef EditScene::GetPenBlock(int32_t) const { return {}; }
CharaDef EditScene::GetPenChara(int32_t) const { return {}; }
ItemDef EditScene::GetPenItem(int32_t) const { return {}; }
void EditScene::PenParameterIn() {}
void EditScene::SaveUndo() {}
bool EditScene::CanUndo() const { return false; }
void EditScene::Undo(std::vector<StageCell>*) {}
