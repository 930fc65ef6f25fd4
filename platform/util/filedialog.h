// The open and save dialogs over the host's dialog provider. buf holds
// 260 bytes; on success it holds the chosen file's full path (CP932, '\').
// filter is "label\0patterns\0label\0patterns\0\0".
#pragma once

#include <cstdint>

#include "host/core/winconst.h"

int OpenFileDialog(HWND hWnd, char* buf, const char* initialDir, const char* title, const char* filter,
                   const char* defExt);
int SaveFileDialog(HWND hWnd, char* buf, const char* initialDir, const char* title, const char* filter,
                   const char* defExt, int bKeepName);

// The graphics layer's palette handling around a dialog: entry 0 of the
// DirectDraw palette is set to black before and back from the shown
// palette after, whether or not a file was chosen.
using FileDialogPaletteHook = void (*)();
void SetFileDialogPaletteHooks(FileDialogPaletteHook before, FileDialogPaletteHook after);
