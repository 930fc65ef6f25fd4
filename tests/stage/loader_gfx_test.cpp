/*
 * Checks that a stage background is found under its possible names and that the load caption is
 * drawn in the right place, once for each display mode listed at the end. The fixture puts its own
 * close and message sinks in place, so a failed load only raises a counter that the test can read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/video/bmp.h"
#include "stage/loader_thread.h"
#include "stage/model.h"
#include "stage/stage_sys.h"
#include "tests/platform/gfx/gfx_fixture.h"

namespace {

int g_closes = 0;

void WritePicture(const std::string& path, int w, int h, int colour) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, CodedColour(colour));
    auto bytes = host::video::EncodeBmp24(w, h, px);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class LoaderGfx : public GfxModeTest {
protected:
    void SetUp() override {
        GfxModeTest::SetUp();
        g_closes = 0;
        stage::SetCloseSink([] { ++g_closes; });
        stage::SetMessageSink([](const std::string&) {});
    }
    // Undoes SetUp in reverse: the background surface is released while the base fixture is still
    // up, and the base teardown comes last.
    void TearDown() override {
        DDReleaseSurface(&g_Surface[SURFACE_BACK]);
        stage::SetCloseSink(nullptr);
        stage::SetMessageSink(nullptr);
        GfxModeTest::TearDown();
    }
};

TEST_P(LoaderGfx, BackgroundTakesTheFirstChoiceThenTheSecond) {
    StageHeader h{};
    InitNewStageHeader(&h);
    // Background 1: only the English name exists.
    WritePicture("bmp/Back_Forest.bmp", 48, 40, 50);
    h.m_nBackNo = 1;
    LoadBackSurface(&g_Surface[SURFACE_BACK], &h);
    EXPECT_EQ(g_Surface[SURFACE_BACK].nWidth, 48);
    EXPECT_EQ(g_closes, 0);
    // Background 2: both exist; the Japanese name wins.
    WritePicture("bmp/背景＿水中.bmp", 24, 24, 51);
    // The widths differ so that the result names the file: 24 is the Japanese one, 40 the English
    // one, and 48 would mean background 1 was never replaced.
    WritePicture("bmp/Back_Underwater.bmp", 40, 24, 52);
    h.m_nBackNo = 2;
    ResetBackSurface(&h);
    EXPECT_EQ(g_Surface[SURFACE_BACK].nWidth, 24);
    // Background 3: neither; the window is asked to close.
    h.m_nBackNo = 3;
    ResetBackSurface(&h);
    EXPECT_EQ(g_closes, 1);
}

TEST_P(LoaderGfx, CaptionFillsTheScreenAndFramesTheWindow) {
    ASSERT_TRUE(env->Make(SURFACE_WINDOW));
    DrawLoadCaption();
    EXPECT_EQ(env->Pixel(0, 0), Shown(16));
    EXPECT_EQ(env->Pixel(639, 479), Shown(16));
    // Both points lie one pixel outside a window of columns 208 to 431 and rows 224 to 255. That
    // window is centred on 640 by 480, with 208 pixels left and right and 224 above and below.
    EXPECT_EQ(env->Pixel(207, 223), Shown(31)); // the frame lies outside the window
    EXPECT_EQ(env->Pixel(432, 256), Shown(31));
}

INSTANTIATE_TEST_SUITE_P(Modes, LoaderGfx,
                         ::testing::Values(GfxMode{"DD32", 0, 32, 0}, GfxMode{"D3D32", 1, 32, 0},
                                           GfxMode{"DD8", 0, 8, 0}),
                         ModeName);

} // namespace
