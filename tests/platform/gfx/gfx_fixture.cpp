/*
 * Builds the surroundings of a graphics test and works out the colours it should read back. GfxEnv
 * starts a headless host session, writes pictures whose colour indices tell where a pixel came
 * from, moves into their directory and opens the device; its destructor undoes this, ending with
 * the session. CodedColour turns an index into a colour, which ShownColour and PictureColour
 * follow through a mode's texture and back-buffer formats. Device, surfaces and formats are
 * globals, so one GfxEnv has to be gone before the next begins.
 */
#include "tests/platform/gfx/gfx_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/video/bmp.h"
#include "platform/gfx/screen.h"

using namespace host::video;

// The fields are the name, the Direct3D flag, the bits per pixel and the windowed flag.
const GfxMode kModes[] = {
    {"D3D32", 1, 32, 0}, {"D3D32Win", 1, 32, 1}, {"D3D16", 1, 16, 0},
    {"DD32", 0, 32, 0},  {"DD32Win", 0, 32, 1},  {"DD16", 0, 16, 0},  {"DD8", 0, 8, 0},
};
const size_t kModeCount = sizeof kModes / sizeof kModes[0];

// Googletest needs these names to be unique and made of letters, digits or underscores, so a
// mode's name has to keep to that.
std::string ModeName(const ::testing::TestParamInfo<GfxMode>& info) { return info.param.name; }

uint32_t CodedColour(int i) {
    // Index 0 is the magenta key. Other colours have the low three bits of a channel clear, so
    // five bits are enough to hold one: index 11 gives 0xA0F850.
    if (i == 0) return 0xFF00FFu;
    uint32_t r = (i * 37 + 16) & 0xF8, g = (i * 92 + 8) & 0xF8, b = (i * 52 + 24) & 0xF8;
    return r << 16 | g << 8 | b;
}

namespace {
// 16-bit Direct3D: the palette is read from the swatches of the palette
// picture's A1R5G5B5 texture, each field widened by x 255 / 31.
uint32_t Palette16(int i) {
    uint32_t t = FromArgb(CodedColour(i) | 0xFF000000u, PixelFormat::ARGB1555), out = 0xFF000000u;
    // sh / 5 * 8 maps the field positions 10, 5 and 0 to 16, 8 and 0. A field of 20 becomes 20 *
    // 255 / 31 = 164.
    for (int sh : {10, 5, 0}) out |= ((t >> sh) & 31) * 255 / 31 << (sh / 5 * 8);
    return out;
}
// An 8-bit colour as the 16-bit back buffer of the mode keeps it.
uint32_t On16(const GfxMode& m, uint32_t argb) {
    // Windowed Direct3D keeps 1-5-5-5 and the other 16-bit modes 5-6-5. Converting there and back
    // gives the colour with the bits that format loses.
    PixelFormat f = m.d3d && m.windowed ? PixelFormat::ARGB1555 : PixelFormat::RGB565;
    return ToArgb(FromArgb(argb, f), f) & 0xFFFFFF;
}
} // namespace

uint32_t ShownColour(const GfxMode& m, int i) {
    uint32_t c = CodedColour(i) | 0xFF000000u;
    if (m.bpp == 16) return On16(m, m.d3d ? Palette16(i) : c);
    return c & 0xFFFFFF;
}

uint32_t PictureColour(const GfxMode& m, int i) {
    if (m.bpp == 16 && m.d3d) {
        // The texel, widened to 8 bits a field, then narrowed to the back buffer.
        uint32_t t = FromArgb(CodedColour(i) | 0xFF000000u, PixelFormat::ARGB1555);
        return On16(m, ToArgb(t, PixelFormat::ARGB1555));
    }
    return ShownColour(m, i);
}

// The result stays within 1 to 255, clear of the key at index 0; byte 255 therefore shares colour
// 1 with byte 0.
int FontCellIndex(int b) { return b % 255 + 1; }

namespace {

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<PaletteEntry> Table() {
    std::vector<PaletteEntry> t(256);
    for (int i = 0; i < 256; ++i) {
        uint32_t c = CodedColour(i);
        t[i] = PaletteEntry{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0};
    }
    return t;
}

void WriteSheets(const std::string& dir) {
    std::filesystem::create_directories(dir + "/bmp");
    auto table = Table();
    // Palette: key at the top left, swatches at columns 0-15, rows 8-23.
    {
        // Swatch 16 * k + c sits at column c, row 8 + k, so index 37 is at column 5, row 10.
        std::vector<uint8_t> idx(16 * 24, 0);
        for (int k = 0; k < 16; ++k)
            for (int c = 0; c < 16; ++c) idx[(8 + k) * 16 + c] = uint8_t(16 * k + c);
        WriteFile(dir + "/bmp/Palette.bmp", EncodeBmp8(16, 24, table, idx));
    }
    // Block: cell 0 colour 10 with a key hole at (0..7, 0..7); cell 1 left half 11, right half 12.
    {
        std::vector<uint8_t> idx(64 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                idx[y * 64 + x] = x < 32 ? (x < 8 && y < 8 ? 0 : 10) : (x < 48 ? 11 : 12);
        WriteFile(dir + "/bmp/Block.bmp", EncodeBmp8(64, 32, table, idx));
    }
    // Character sheet, 40 wide: one 32-wide cell (column 0 colour 22, 1-15
    // colour 20, 16-31 colour 21, key hole at 4..7 x 4..7) and 8 columns of colour 23.
    {
        // Mirroring the 32-wide cell brings colour 22 to its last column, while mirroring all 40
        // columns would bring colour 23 into it.
        std::vector<uint8_t> idx(40 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 40; ++x) {
                uint8_t v = x >= 32 ? 23 : x == 0 ? 22 : x < 16 ? 20 : 21;
                if (x >= 4 && x < 8 && y >= 4 && y < 8) v = 0;
                idx[y * 40 + x] = v;
            }
        WriteFile(dir + "/bmp/Character1.bmp", EncodeBmp8(40, 32, table, idx));
    }
    // Bitmap fonts: 16 x 16 cells, the cell of byte b coloured FontCellIndex(b).
    for (auto [name, cw, ch] : {std::tuple{"Font16", 8, 8}, std::tuple{"Debug", 8, 16}}) {
        int W = 16 * cw, H = 16 * ch;
        std::vector<uint8_t> idx(W * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) idx[y * W + x] = uint8_t(FontCellIndex((y / ch) * 16 + x / cw));
        WriteFile(dir + std::string("/bmp/") + name + ".bmp", EncodeBmp8(W, H, table, idx));
    }
    // Window background and a 24-bit picture (stage background).
    {
        std::vector<uint8_t> idx(64 * 64, 30);
        WriteFile(dir + "/bmp/Window.bmp", EncodeBmp8(64, 64, table, idx));
        std::vector<uint32_t> px(70 * 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 70; ++x) px[y * 70 + x] = CodedColour(40 + (x / 10));
        WriteFile(dir + "/bmp/Back_Way.bmp", EncodeBmp24(70, 20, px));
    }
}

} // namespace

GfxEnv::GfxEnv(const GfxMode& mode, bool init) : mode_(mode) {
    setenv("GAME_FONT_FILE", "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf", 1);
    session_ = std::make_unique<testdriver::HeadlessSession>();
    char buf[4096];
    oldDir_ = getcwd(buf, sizeof buf) ? buf : ".";
    char tmpl[] = "/tmp/gfxtestXXXXXX";
    dir_ = mkdtemp(tmpl) ? tmpl : "/tmp";
    WriteSheets(dir_);
    if (chdir(dir_.c_str()) != 0) ADD_FAILURE() << "chdir";
    // DDInit is handed g_BitmapList, so the list has to be filled before Init runs.
    MakeBitmapList();
    if (init) {
        EXPECT_TRUE(Init());
    }
}

bool GfxEnv::Init() {
    if (!DDInit(mode_.d3d, nullptr, 640, 480, mode_.bpp, 0, mode_.windowed, 1, 60, 0, g_Surface, g_BitmapList, SURFACE_MAX, 0))
        return false;
    if (mode_.d3d) SetSurfaceBase();
    // Entry 0 is the palette picture and also supplies the transparent colour below. The backup
    // copy is the palette the fade tests pass in first.
    if (!DDLoadPaletteFromFile(g_Palette, g_BitmapList[0].file)) return false;
    std::copy(std::begin(g_Palette), std::end(g_Palette), std::begin(g_PaletteBackup));
    return DDSetTransmit(g_BitmapList[0].file);
}

void GfxEnv::Shutdown() {
    // Comes first, because it needs the surface records that are blanked below. A test may already
    // have released the device, which makes this a second call.
    DDRelease();
    for (auto& sd : g_Surface) {
        sd = SD();
    }
    for (SD* sd : {&g_sdPrimary, &g_sdBackBuffer, &g_sdVirBackBuffer, &g_sdWork, &g_sdDDWork}) *sd = SD();
    g_bDDMadeOnce = 0;
    g_SurfaceFormat = RGBFormat{};
    g_BackBufferFormat = RGBFormat{};
    g_dwTransmit = 0;
}

GfxEnv::~GfxEnv() {
    Shutdown();
    if (chdir(oldDir_.c_str()) != 0) ADD_FAILURE() << "chdir back";
    // With an error_code remove_all reports a file system error instead of throwing, which matters
    // in a destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    // The host goes last, since releasing the device can still put up a message box.
    session_.reset();
}

bool GfxEnv::Make(int surface) { return DDCreateSurfaceFromBitmapList(g_Surface, &surface, 1); }

std::vector<uint32_t> GfxEnv::Frame() {
    std::vector<uint32_t> out;
    EXPECT_TRUE(DDReadBackBufferXrgb(out));
    return out;
}

uint32_t GfxEnv::Pixel(int x, int y) {
    auto f = Frame();
    // The value for an empty frame has its top byte set, so it equals no 24-bit colour. The full
    // screen is read on each call; to sample many pixels, take Frame once.
    return f.empty() ? 0xDEADBEEF : f[size_t(y) * 640 + x];
}
