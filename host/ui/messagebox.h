// The message box: caption, text, an icon when the type asks for one, and
// the buttons of the type (OK; OK and cancel; yes and no; yes, no and cancel).
#pragma once

#include <cstdint>
#include <string_view>

#include "host/ui/modal.h"

namespace host::ui {

// Texts in UTF-8; returns IDOK, IDCANCEL, IDYES or IDNO.
int ShowMessageBox(std::string_view textUtf8, std::string_view captionUtf8, uint32_t type,
                   EventSource* src = nullptr);
// For when no game window exists: the box in a small window of its own,
// made for it and destroyed after. False when that window cannot be made
// (or no face can draw the text); the caller then shows the box otherwise.
bool ShowMessageBoxInOwnWindow(std::string_view textUtf8, std::string_view captionUtf8, uint32_t type, int& result);
// The dialog ShowMessageBox runs (for tests of its layout).
DialogDef MessageBoxDef(std::string_view textUtf8, std::string_view captionUtf8, uint32_t type);

} // namespace host::ui
