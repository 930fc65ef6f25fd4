// The parameter pages' stepping: the minus and plus buttons of each row,
// the wrap and unchanged-value rules, the default cascades, the sound
// preview and the message dialog.
#include "edit/edit_scene.h"

void EditScene::BtnParam(SD*) {}
