// Helpers of the editor tests: the way from the title through the
// construction menu's edit entry into the editor's main menu and onto the map
// screen, and mouse input on the headless host.
//
//   GameFolder dir;
//   dir.SetIni(0, 1, 0, 2);
//   ShellRun run;
//   ASSERT_TRUE(edittest::StartEditor(run));          // main menu, a new 32 x 15 stage
//   ASSERT_TRUE(edittest::EnterMap(run, EDITSTATE_BLOCKS));
//   edittest::Click(run, 40, 120);                    // one cell of the map window
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/select_scene.h"
#include "app/title_scene.h"
#include "edit/edit_scene.h"
#include "tests/app/shell_fixture.h"
#include "tests/play/play_fixture.h"

namespace edittest {

inline EditScene& Editor() { return *g_SceneManager.m_lpEdit; }

// Starts the program, chooses the construction entry, then the menu's edit
// entry, and runs until the editor's main menu takes input.
inline ::testing::AssertionResult StartEditor(ShellRun& run) {
    if (!run.Start()) return ::testing::AssertionFailure() << "start-up ended the program";
    for (int i = 0; i < 120 && !(g_SceneManager.m_lpTitle && g_SceneManager.m_lpTitle->m_nPhase == 1); ++i)
        if (!run.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended on the title";
    TitleScene* title = g_SceneManager.m_lpTitle;
    if (!title || title->m_nPhase != 1) return ::testing::AssertionFailure() << "the title menu did not come up";
    int row = -1;
    for (int i = 0; i < title->m_nEntryCount; ++i)
        if (title->m_nEntryMode[i] == GAMEMODE_CONSTRUCTION) row = i;
    if (row < 0) return ::testing::AssertionFailure() << "the title has no construction entry";
    for (int i = 0; i < 10 && g_Cursor.nY != row; ++i)
        if (auto r = playtest::Press(run, VK_DOWN); !r) return r;
    if (auto r = playtest::Press(run, 'Z'); !r) return r;
    for (int i = 0; i < 120 && !(g_SceneManager.m_lpSelect && g_SceneManager.m_lpSelect->m_nPhase == 1); ++i)
        if (!run.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended on the way to the menu";
    if (!run.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended on the menu";
    // Row 1 of the construction menu is the editor.
    if (auto r = playtest::Press(run, VK_DOWN); !r) return r;
    if (auto r = playtest::Press(run, 'Z'); !r) return r;
    for (int i = 0; i < 300 && !(g_nScene == SCENE_EDIT && g_SceneManager.m_lpEdit &&
                                 g_SceneManager.m_lpEdit->m_nState == EDITSTATE_MAINMENU);
         ++i)
        if (!run.RunFrames(1)) return ::testing::AssertionFailure() << "the program ended on the way to the editor";
    if (g_nScene != SCENE_EDIT || !g_SceneManager.m_lpEdit)
        return ::testing::AssertionFailure() << "the editor did not start";
    if (Editor().m_nState != EDITSTATE_MAINMENU) return ::testing::AssertionFailure() << "the main menu did not come up";
    return run.RunFrames(1) ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the program ended";
}

// From the main menu onto the map screen of an edit kind (EDITSTATE_BLOCKS,
// _CHARAS or _ITEMS): the cursor to the kind's row and button 1.
inline ::testing::AssertionResult EnterMap(ShellRun& run, int kind) {
    if (Editor().m_nState != EDITSTATE_MAINMENU) return ::testing::AssertionFailure() << "not on the main menu";
    const int row = kind - 2;
    for (int i = 0; i < 20 && g_Cursor.nY != row; ++i)
        if (auto r = playtest::Press(run, g_Cursor.nY < row ? VK_DOWN : VK_UP); !r) return r;
    if (auto r = playtest::Press(run, 'Z'); !r) return r;
    if (Editor().m_nState != kind) return ::testing::AssertionFailure() << "the map screen did not open";
    return ::testing::AssertionSuccess();
}

// Mouse input for the next frame still to come; each returns that frame.
inline uint64_t MoveMouse(ShellRun& run, int x, int y) {
    const uint64_t f = run.NextFreeFrame();
    run.Script().MouseMove(f, x, y);
    return f;
}
// Moves there, presses on the next frame and releases on the one after;
// runs until the release was taken.
inline ::testing::AssertionResult Click(ShellRun& run, int x, int y,
                                        host::headless::MouseButton b = host::headless::MouseButton::Left) {
    const uint64_t f = MoveMouse(run, x, y);
    run.Script().Click(f + 1, x, y, b);
    if (!run.RunTo(f + 3)) return ::testing::AssertionFailure() << "the program ended";
    return ::testing::AssertionSuccess();
}

// Moves the host's clock on, so that presses of different steps are never
// taken for a double click.
inline void AdvanceClock(ShellRun& run, uint32_t ms) { run.Host().SetClock(run.Host().NowMs() + ms); }

// Screen points: the middle of window cell (column, row) of the map, and of
// a palette pen's square.
struct Pt {
    int x, y;
};
inline Pt CellPt(int col, int row) { return {32 + 16 * col + 8, 112 + 16 * row + 8}; }
inline Pt PenPt(int pen) { return {448 + 32 * (pen / 13) + 16, 64 + 32 * (pen % 13) + 16}; }

// Two cells hold the same bytes and the same item text.
inline bool SameCell(const StageCell& a, const StageCell& b) {
    const int na = a.m_Item.m_Text.Size(), nb = b.m_Item.m_Text.Size();
    return std::memcmp(&a.m_Block, &b.m_Block, sizeof(BlockDef)) == 0 &&
           std::memcmp(&a.m_Chara, &b.m_Chara, sizeof(CharaDef)) == 0 &&
           std::memcmp(static_cast<const ItemDefData*>(&a.m_Item), static_cast<const ItemDefData*>(&b.m_Item),
                       sizeof(ItemDefData)) == 0 &&
           na == nb && (na == 0 || std::memcmp(a.m_Item.m_Text.Get(), b.m_Item.m_Text.Get(), na) == 0);
}

} // namespace edittest
