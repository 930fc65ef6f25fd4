// Helpers shared by the graphics layer's files.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/gfx.h"

// Mouse cursor counting as ShowCursor does it (shown while >= 0).
void GfxShowCursor(bool show);
void GfxHideCursorFully();
void GfxShowCursorFully();

// The resting render target made current again.
void GfxRestoreRenderTarget();
// The pixels of a made surface (null when it has none).
host::video::PixelBuffer* GfxPixels(SD* lpSD);
// Hooks into the log and util libraries, installed once the devices exist.
void GfxInstallHooks();
// Fonts drop their device objects when the devices go.
void GfxReleaseFontObjects();
// A message box through the host's dialogs (CP932 texts).
int GfxMessageBox(const char* text, const char* caption, uint32_t type);
// The game's CP932 path as a path on this disk.
std::string GfxHostPath(const char* cp932Path);
// Reads a picture by its game path.
namespace host::video { struct Bitmap; }
bool GfxReadPicture(const char* cp932Path, host::video::Bitmap& out);
// A text of the system written in UTF-8 in the source, as CP932 (converted
// once per literal).
const char* SJ(const char* utf8);
