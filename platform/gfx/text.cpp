// Bitmap-font text with the kana markup, and dialog mode for message boxes
// in full screen.
#include <cstdarg>
#include <cstdio>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gfxlog.h"
#include "platform/gfx/internal.h"

// Draws one glyph per byte from a font sheet of 16 columns, with the byte's low half as column and
// its high half as row. Marks in the text change the state instead of drawing: '@' selects
// hiragana, '^' selects katakana, and a newline or ':' starts a new line. Null text draws nothing.
void DDDrawText(SD* dst, int x, int y, int cw, int ch, SD* font, const char* text) {
    if (lpDTCon) DDBltBatchStart(0);
    int offset = 0;
    int line = y;
    bool hiragana = true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
        unsigned c = *p;
        if (c == '\n' || c == ':') {
            line += ch;
            offset = 0;
            continue;
        }
        if (c == '@') {
            hiragana = true;
            continue;
        }
        if (c == '^') {
            hiragana = false;
            continue;
        }
        if (c == '$') continue;
        int col = c & 15;
        int row = c >> 4;
        if (hiragana) {
            // Kana bytes are moved to other sheet rows for hiragana. Byte 0xB1 goes from row 11 to
            // row 1, and 0xC0 from row 12 to row 8; the column stays the same.
            if (c >= 0xA6 && c <= 0xBF) row -= 10;
            else if (c >= 0xC0 && c <= 0xDD) row -= 4;
        }
        DDBltFast(dst, x + offset, line, cw, ch, font, col * cw, row * ch, 1);
        offset += cw;
        if (offset >= g_nDDWidth) {
            line += ch;
            offset = 0;
        }
    }
    if (lpDTCon) DDBltBatchFlush();
}

void DDDrawTextF(SD* dst, int x, int y, int cw, int ch, SD* font, const char* fmt, ...) {
    char buf[256];
    // Text beyond 255 characters is cut off by vsnprintf, which still terminates the buffer.
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    DDDrawText(dst, x, y, cw, ch, font, buf);
}

// Prepares full screen for a message box, or returns from it, mainly by showing or hiding the
// cursor. A window needs no change and reports success. False means the device or DirectDraw
// object is absent.
bool DDSetDialogMode(int bOn) {
    if (g_bDDWindowed) return true;
    if (lpDTCon) {
        if (bOn) {
            D3DEndScene();
            if (!lpDevice) {
                DebugLogF("D3D_OK != lpDevice->SetDialogBoxMode(TRUE)");
                return false;
            }
            GfxShowCursor(true);
            return true;
        }
        GfxHideCursorFully();
        return lpDevice != nullptr;
    }
    if (bOn) {
        if (!g_lpDD) return false;
        GfxShowCursor(true);
        return true;
    }
    GfxHideCursorFully();
    return true;
}

// Returns 1 once the box has been shown and 0 if dialog mode could not be entered; the text then
// goes to the log instead. The button the user chose is not passed back.
int DDMesBox(const char* text, const char* caption, uint32_t type) {
    if (!DDSetDialogMode(1)) {
        DebugLogF("%s%s, %s", SJ("DDMesBox 失敗! "), text ? text : "", caption ? caption : "");
        return 0;
    }
    GfxMessageBox(text, caption, type);
    DDSetDialogMode(0);
    return 1;
}
