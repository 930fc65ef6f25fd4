// Shift-JIS text in a TrueType face onto any surface of the graphics layer,
// proportional or fixed-pitch, with optional glyph caches and special glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"

struct FontDesc {
    char face[256];
    int32_t width, height;
    int32_t pitchX, pitchY;
    int32_t colour;
    int32_t special;
    int32_t cacheFlag;
};

struct FontSize {
    int32_t cx = 0, cy = 0;
};

struct FastFontGlyph {
    char ch[4];
    int32_t nIndex;
    int32_t nX, nY;
};

class FastFont {
public:
    FastFont(int type, int cellW, int cellH, int columns, int rows);
    ~FastFont();
    FastFont(const FastFont&) = delete;
    FastFont& operator=(const FastFont&) = delete;
    int AddChar(const char* ch);
    void DrawHalf(SD* target, int x, int y, int value, int flags = 1);
    int DrawFull(SD* target, int x, int y, const char* ch, int flags = 1);

    int32_t m_nType;
    int32_t m_nCellW, m_nCellH;
    int32_t m_nColumns, m_nRows;
    int32_t m_nCapacity;
    SD m_sdCache;
    std::vector<FastFontGlyph> m_GlyphList;
    int32_t m_nCount = 0;
};

class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    void Release();
    bool Create(const char* face, int width, int height, int pitchX, int pitchY, int colour, SD* special, int cacheFlag);
    void Draw(SD* target, int x, int y, const char* text, int bNoSpecial = 0);
    FontSize GetTextSize(void* hdc, const char* text);
    FontSize GetTextSizeFixed(const char* text);
    void Restore();
    // Device objects dropped before a Direct3D reset (nothing to drop here).
    void OnLostDevice() {}

    void DrawString(SD* dst, void* hdc, int x0, int y0, SD* target, int tx, int ty, const char* text, int s);
    void DrawChar(SD* dst, void* hdc, int x, int y, const char* ch, int nBytes);
    void DrawSpecial(SD* dst, int x, int y, const char* text);
    void MakeHalfCache(int bRebuild);
    void MakeFullAddCache(int bRebuild);

    int32_t m_nId = 0;
    void* m_hFont = nullptr;        // the TrueType face in use
    void* m_lpD3DXFont = nullptr;   // Direct3D: the same face, as the device's text object
    void* m_lpSprite = nullptr;
    const char* m_szFace = nullptr;
    int32_t m_nWidth = 0, m_nHeight = 0, m_nPitchX = 0, m_nPitchY = 0, m_nColorIdx = 0;
    uint32_t m_dwColor = 0;
    SD m_sdWork;
    SD* m_lpSpecialSD = nullptr;
    int32_t m_bSpecial = 0;
    int32_t m_nCacheFlag = 0;
    FastFont* m_lpFastFont_Half = nullptr;
    FastFont* m_lpFastFont_FullAdd = nullptr;

private:
    // Draws one run of CP932 text at (x, y) of a surface in the font colour.
    void RenderRun(SD* dst, int x, int y, const std::string& cp932);
    std::string m_face;
};

extern std::vector<Font*> g_FontList;
extern FontDesc g_FontDesc;
extern Font g_Font;

int CreateFontTable(Font* fonts, const FontDesc* descs, int n);
int CountMBChars(const char* text);
int LineLength(const char* text);
