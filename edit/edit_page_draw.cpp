// The parameter page drawing: the page of a block, a character or an item
// (base page or action page) in place of the palette.
#include "edit/edit_scene.h"
