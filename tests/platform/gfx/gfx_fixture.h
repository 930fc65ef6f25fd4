// Brings the graphics layer up on one back end in a scratch folder holding
// small coded sheets (every cell its own colour, never the key colour).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "tests/driver/driver.h"

struct GfxMode {
    const char* name;
    int d3d;
    int bpp;
    int windowed;
};

// Palette index -> 0x00RRGGBB of the coded palette (entry 0 is the key).
uint32_t CodedColour(int index);
// The colour a fill with palette number `index` shows on the back buffer of
// this mode.
uint32_t ShownColour(const GfxMode& m, int index);
// The colour a picture pixel of colour `index` shows there. It differs from
// the fill only in 16-bit Direct3D, where pictures pass through A1R5G5B5
// textures (onto the R5G6B5 back buffer in full screen), while fills take
// the palette as read back from such a texture.
uint32_t PictureColour(const GfxMode& m, int index);
// Colour of the font sheet's cell for a byte value.
int FontCellIndex(int byteValue);

class GfxEnv {
public:
    explicit GfxEnv(const GfxMode& mode, bool init = true);
    ~GfxEnv();
    bool Init();
    void Shutdown();
    // The back buffer as 0x00RRGGBB.
    std::vector<uint32_t> Frame();
    uint32_t Pixel(int x, int y);
    const GfxMode& Mode() const { return mode_; }
    testdriver::HeadlessSession& Session() { return *session_; }
    bool Make(int surface);

private:
    GfxMode mode_;
    std::unique_ptr<testdriver::HeadlessSession> session_;
    std::string oldDir_, dir_;
};

extern const GfxMode kModes[];
extern const size_t kModeCount;

class GfxModeTest : public ::testing::TestWithParam<GfxMode> {
protected:
    void SetUp() override { env = std::make_unique<GfxEnv>(GetParam()); }
    void TearDown() override { env.reset(); }
    uint32_t Shown(int index) const { return ShownColour(GetParam(), index); }
    uint32_t Picture(int index) const { return PictureColour(GetParam(), index); }
    bool D3D() const { return GetParam().d3d != 0; }
    std::unique_ptr<GfxEnv> env;
};

std::string ModeName(const ::testing::TestParamInfo<GfxMode>& info);
