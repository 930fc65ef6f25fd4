// Runs the real program in-process on the headless host: a scratch copy of
// the game folder as the current folder, a script, and the message loop
// stepped from the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/game.h"
#include "app/scene_manager.h"
#include "host/codec/bytes.h"
#include "host/core/headless.h"
#include "host/ui/provider.h"
#include "host/video/bmp.h"
#include "platform/util/timing.h"
#include "tests/app/temp_folder.h"
#include "tests/driver/driver.h"

#ifndef APP_GAME_DIR
#error "APP_GAME_DIR names the game folder with the generated assets"
#endif

// A game folder with the generated assets.
class GameFolder : public TempFolder {
public:
    GameFolder() : TempFolder("shell") { CopyGameFolder(APP_GAME_DIR, Path(), false); }
    // "System.ini" with the seven values.
    void SetIni(int d3d, int window, int bpp, int vsync, int fps = 0, int first = 0) const {
        Write("System.ini", "Direct3D=" + std::to_string(d3d) + "\nWindow=" + std::to_string(window) +
                                "\nBpp=" + std::to_string(bpp) + "\nVSync=" + std::to_string(vsync) +
                                "\nReserved=0\nFPS=" + std::to_string(fps) + "\nFirst=" + std::to_string(first) + "\n");
    }
    // A file of int32 fields (the construction file has no writer of its own).
    void WriteInts(const std::string& rel, const std::vector<int32_t>& v, bool version = true) const {
        host::codec::ByteWriter w;
        if (version) w.Bytes("421", 4);
        for (int32_t x : v) w.I32(x);
        Write(rel, std::string(w.Data().begin(), w.Data().end()));
    }
};

class ShellRun {
public:
    explicit ShellRun(host::headless::Script script = {}) : session_(std::move(script)) {
        host::ui::InstallUiDialogs();
        host::ui::ClearAskedDialogs();
        ResetFrameTiming();
        g_nScene = g_nNextScene = g_nPrevScene = g_nGameMode = g_bTestPlay = 0;
        g_SceneManager.m_nFileMenuRow = g_SceneManager.m_nListRow = 0;
    }
    ~ShellRun() {
        if (running_) {
            host::PostMessage(WM_CLOSE);
            for (int i = 0; i < 10000 && running_; ++i) running_ = MessageLoopStep(&exit_);
        }
    }

    host::headless::HeadlessHost& Host() { return session_.Host(); }
    host::headless::Script& Script() { return session_.Script(); }
    uint64_t Frame() { return Host().FrameNumber(); }

    // Start-up; false when the program ended there.
    bool Start(int nCmdShow = 1) {
        running_ = StartUp(nCmdShow, &exit_);
        return running_;
    }
    // Steps the loop until `frame` frames were presented or the program ended.
    bool RunTo(uint64_t frame) {
        const uint64_t want = frame > Frame() ? frame - Frame() : 0;
        for (uint64_t i = 0; running_ && Frame() < frame && i < 50 * want + 1000; ++i) running_ = MessageLoopStep(&exit_);
        EXPECT_TRUE(!running_ || Frame() >= frame) << "the loop stopped presenting frames";
        return running_;
    }
    bool RunFrames(uint64_t n) { return RunTo(Frame() + n); }
    // Asks the program to close and runs it out.
    void Close() {
        host::PostMessage(WM_CLOSE);
        for (int i = 0; i < 10000 && running_; ++i) running_ = MessageLoopStep(&exit_);
    }
    bool Running() const { return running_; }
    int ExitCode() const { return exit_; }

    // The first frame whose input is still to come (the host applies a
    // frame's input when the frame before it is presented).
    uint64_t NextFreeFrame() { return Frame() + 2; }
    // Holds a key for that one frame; returns the frame.
    uint64_t Tap(int vk) {
        const uint64_t f = NextFreeFrame();
        Script().Hold(vk, f, f);
        return f;
    }

    const std::vector<uint32_t>& Picture() { return Host().LastFrame(); }
    uint32_t Pixel(int x, int y) { return Picture().at(static_cast<size_t>(y) * 640 + x); }

private:
    testdriver::HeadlessSession session_;
    bool running_ = false;
    int exit_ = -1;
};

// A picture of the game folder, for comparing screen regions against it.
inline host::video::Bitmap LoadPicture(const std::string& rel) {
    host::video::Bitmap b;
    EXPECT_TRUE(host::video::ReadBmpFile(rel, b)) << rel;
    return b;
}

// True when the w x h region at (x, y) of the screen shows the picture's
// region at (px, py) unchanged.
inline bool RegionShowsPicture(const std::vector<uint32_t>& screen, int x, int y, int w, int h,
                               const host::video::Bitmap& pic, int px, int py) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if ((screen.at(static_cast<size_t>(y + j) * 640 + x + i) & 0xFFFFFF) != (pic.ColorAt(px + i, py + j) & 0xFFFFFF))
                return false;
    return true;
}
