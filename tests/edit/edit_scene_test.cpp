// The editor scene through the real program loop: start-up from the
// construction menu, the main menu, the exit question and the way out, and
// the view centred on the player start.
#include <gtest/gtest.h>

#include <vector>

#include "app/shell_services.h"
#include "stage/model.h"
#include "tests/edit/edit_fixture.h"

namespace {

std::vector<int> g_sounds;
void RecordSound(int n) { g_sounds.push_back(n); }

bool SurfaceExists(int n) { return g_Surface[n].lpDT != nullptr || g_Surface[n].lpDDS != nullptr; }

class EditSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.SetIni(0, 1, 0, 2);
        g_sounds.clear();
        SetSoundObserver(RecordSound);
    }
    void TearDown() override {
        SetSoundObserver(nullptr);
        g_bTestPlay = 0;
    }

    // From the main menu's row 0 into the exit question ("no" preselected).
    static void OpenExitQuestion(ShellRun& run) {
        while (g_Cursor.nY != 17) ASSERT_TRUE(playtest::Press(run, VK_UP));
        ASSERT_TRUE(playtest::Press(run, 'Z'));
        ASSERT_EQ(edittest::Editor().m_nState, EDITSTATE_CONFIRMEXIT);
    }
    // Answers "yes" and runs until the construction menu takes input again.
    static void LeaveWithYes(ShellRun& run) {
        ASSERT_TRUE(playtest::Press(run, VK_UP));
        ASSERT_EQ(g_Cursor.nY, 0);
        ASSERT_TRUE(playtest::Press(run, 'Z'));
        ASSERT_EQ(edittest::Editor().m_nState, EDITSTATE_FADEOUT);
        ASSERT_EQ(g_nNextScene, SCENE_SELECT);
        for (int i = 0; i < 60 && g_nScene == SCENE_EDIT; ++i) ASSERT_TRUE(run.RunFrames(1));
        ASSERT_EQ(g_nScene, SCENE_SELECT);
        // The hand-over frame: the construction menu comes back on its edit entry.
        EXPECT_EQ(g_Cursor.nY, 1);
        EXPECT_EQ(g_nPrevScene, SCENE_EDIT);
        for (int i = 0; i < 120 && !(g_SceneManager.m_lpSelect && g_SceneManager.m_lpSelect->m_nPhase == 1); ++i)
            ASSERT_TRUE(run.RunFrames(1));
        ASSERT_NE(g_SceneManager.m_lpSelect, nullptr);
        ASSERT_EQ(g_SceneManager.m_lpSelect->m_nPhase, 1);
        ASSERT_TRUE(run.RunFrames(1));
        EXPECT_EQ(g_SceneManager.m_lpEdit, nullptr);
        EXPECT_EQ(g_Cursor.nY, 1);
    }

    GameFolder dir_;
};

TEST_F(EditSceneTest, TheEditEntryOpensTheMainMenuAndAKindOpensTheMap) {
    ShellRun run;
    ASSERT_TRUE(edittest::StartEditor(run));
    EXPECT_EQ(g_StageHeader.m_nWidth, 32);
    ASSERT_TRUE(edittest::EnterMap(run, EDITSTATE_CHARAS));
    EXPECT_EQ(edittest::Editor().m_nTool, EDITTOOL_BRUSH);
}

TEST_F(EditSceneTest, TheFirstFrameSetsUpAndStartsTheFadeIn) {
    ShellRun run;
    ASSERT_TRUE(edittest::StartEditor(run));
    ASSERT_NO_FATAL_FAILURE(OpenExitQuestion(run));
    ASSERT_NO_FATAL_FAILURE(LeaveWithYes(run));
    // Into the editor a second time, watching the frame that creates it.
    ASSERT_TRUE(playtest::Press(run, 'Z'));
    for (int i = 0; i < 120 && !g_SceneManager.m_lpEdit; ++i) ASSERT_TRUE(run.RunFrames(1));
    ASSERT_NE(g_SceneManager.m_lpEdit, nullptr);
    EditScene& ed = edittest::Editor();
    EXPECT_EQ(ed.m_nState, EDITSTATE_FADEIN);
    EXPECT_TRUE(SurfaceExists(SURFACE_FONT32));
    EXPECT_TRUE(SurfaceExists(SURFACE_CHARA4_REV));
    EXPECT_TRUE(SurfaceExists(SURFACE_FONTSP));
    EXPECT_EQ(g_Cursor.nY, 0); // cleared
    // The game folder switches music on: the editor's track replaces the menu's.
    ASSERT_TRUE(g_Midi.bEnable);
    EXPECT_EQ(g_Midi.nTrackId, 1);
    EXPECT_EQ(g_EditWork.nBrushW, 1);
    EXPECT_EQ(g_EditWork.nBrushH, 1);
    // The first right press cannot pair with a press before the editor existed.
    const uint32_t sinceLast = host::timeGetTime() - ed.m_dwLastRightClick;
    EXPECT_GT(sinceLast, 400u);
    EXPECT_LT(sinceLast, 1000u);
    // Fading in from the first frame: 16 steps of 6 degrees up to 90.
    for (int i = 0; i < 14; ++i) {
        ASSERT_TRUE(run.RunFrames(1));
        ASSERT_EQ(ed.m_nState, EDITSTATE_FADEIN) << "frame " << i;
    }
    ASSERT_TRUE(run.RunFrames(1));
    EXPECT_EQ(ed.m_nState, EDITSTATE_MAINMENU);
}

TEST_F(EditSceneTest, CancelOnTheMainMenuDoesNothing) {
    ShellRun run;
    ASSERT_TRUE(edittest::StartEditor(run));
    ASSERT_TRUE(playtest::Press(run, VK_DOWN));
    g_sounds.clear();
    ASSERT_TRUE(playtest::Press(run, 'X'));
    ASSERT_TRUE(run.RunFrames(2));
    EXPECT_EQ(edittest::Editor().m_nState, EDITSTATE_MAINMENU);
    EXPECT_EQ(g_Cursor.nY, 1);
    EXPECT_TRUE(g_sounds.empty());
}

TEST_F(EditSceneTest, NoAndCancelReturnToTheMainMenuOnTheExitRow) {
    ShellRun run;
    ASSERT_TRUE(edittest::StartEditor(run));
    ASSERT_NO_FATAL_FAILURE(OpenExitQuestion(run));
    EXPECT_EQ(g_Cursor.nY, 1);
    g_sounds.clear();
    ASSERT_TRUE(playtest::Press(run, 'Z')); // "no"
    EXPECT_EQ(g_sounds, std::vector<int>{SOUND_DECIDE});
    EXPECT_EQ(edittest::Editor().m_nState, EDITSTATE_MAINMENU);
    EXPECT_EQ(edittest::Editor().m_nSubState, 0);
    EXPECT_EQ(g_Cursor.nY, 17);

    ASSERT_TRUE(playtest::Press(run, 'Z'));
    ASSERT_EQ(edittest::Editor().m_nState, EDITSTATE_CONFIRMEXIT);
    EXPECT_EQ(g_Cursor.nY, 1); // "no" again
    ASSERT_TRUE(playtest::Press(run, VK_UP));
    g_sounds.clear();
    ASSERT_TRUE(playtest::Press(run, 'X'));
    EXPECT_EQ(g_sounds, std::vector<int>{SOUND_CANCEL});
    EXPECT_EQ(edittest::Editor().m_nState, EDITSTATE_MAINMENU);
    EXPECT_EQ(edittest::Editor().m_nSubState, 0);
    EXPECT_EQ(g_Cursor.nY, 17);
    EXPECT_EQ(g_StageHeader.m_nWidth, 32);
}

TEST_F(EditSceneTest, YesLeavesForTheConstructionMenuAndEmptiesTheStage) {
    ShellRun run;
    ASSERT_TRUE(edittest::StartEditor(run));
    // Clipboards the editor owns and must free.
    EditScene& ed = edittest::Editor();
    ed.m_pCopyItem = new ItemDef{};
    SetItemText(*ed.m_pCopyItem, "abc", 4);
    ed.m_pCopyPartItem = new ItemDef{};
    SetItemText(*ed.m_pCopyPartItem, "de", 3);
    ed.m_pCopyBlock = new BlockDef{};
    ed.m_pCopyAction = new ActionPage{};
    SetItemText(g_EditWork.BrushItem[5], "brush", 6);
    ASSERT_NO_FATAL_FAILURE(OpenExitQuestion(run));
    ASSERT_NO_FATAL_FAILURE(LeaveWithYes(run));
    EXPECT_EQ(g_StageHeader.m_nWidth, 0);
    EXPECT_EQ(g_StageHeader.m_nHeight, 0);
    EXPECT_TRUE(g_StageCells.empty());
    EXPECT_TRUE(g_StageCellsUndo.empty());
    EXPECT_EQ(g_EditWork.BrushItem[5].m_Text.Get(), nullptr);
    // The editor's sheets and the background are released.
    EXPECT_FALSE(SurfaceExists(SURFACE_BLOCK));
    EXPECT_FALSE(SurfaceExists(SURFACE_CHARA1));
    EXPECT_FALSE(SurfaceExists(SURFACE_BACK));
}

TEST_F(EditSceneTest, LeavingDuringATestPlayKeepsTheStage) {
    ShellRun run;
    ASSERT_TRUE(edittest::StartEditor(run));
    const size_t cells = g_StageCells.size();
    ASSERT_EQ(cells, 32u * 15u);
    ASSERT_NO_FATAL_FAILURE(OpenExitQuestion(run));
    g_bTestPlay = 1;
    ASSERT_NO_FATAL_FAILURE(LeaveWithYes(run));
    EXPECT_EQ(g_StageHeader.m_nWidth, 32);
    EXPECT_EQ(g_StageHeader.m_nHeight, 15);
    EXPECT_EQ(g_StageCells.size(), cells);
}

// The view centred on the player start, kept inside 0..44 and 0..15 of a
// 64 x 30 stage; the outputs are the start relative to the view.
TEST_F(EditSceneTest, CenterOnStartClampsTheViewToTheStage) {
    ShellRun run;
    ASSERT_TRUE(edittest::StartEditor(run));
    ASSERT_EQ(SetStageWidth(&g_StageHeader, &g_StageCells, 64, &g_StageCellsUndo), 1);
    ASSERT_EQ(SetStageHeight(&g_StageHeader, &g_StageCells, 30, &g_StageCellsUndo), 1);
    ASSERT_EQ(g_StageCells.size(), 64u * 30u);
    struct Case {
        int sx, sy;          // the start, -1: none
        int viewX, viewY;    // expected view
        int outX, outY;      // expected outputs
    };
    const Case cases[] = {
        {30, 14, 20, 7, 10, 7},   // middle
        {10, 7, 0, 0, 10, 7},     // exactly at the lower limits
        {3, 2, 0, 0, 3, 2},       // near the top-left corner
        {0, 29, 0, 15, 0, 14},    // bottom-left corner
        {63, 0, 44, 0, 19, 0},    // top-right corner
        {54, 22, 44, 15, 10, 7},  // exactly at the upper limits
        {60, 27, 44, 15, 16, 12}, // near the bottom-right corner
        {-1, -1, 0, 0, 0, 0},     // no start: the top-left corner
    };
    EditScene& ed = edittest::Editor();
    for (const Case& c : cases) {
        for (StageCell& cell : g_StageCells) cell.m_Chara.m_nKind = 0;
        if (c.sx >= 0) {
            StageCell& s = g_StageCells[static_cast<size_t>(c.sy) * 64 + c.sx];
            s.m_Chara.m_nKind = 1;
            s.m_Chara.m_nGraphic = 1;
        }
        ed.m_nViewX = 7;
        ed.m_nViewY = 3;
        int x = -9, y = -9;
        ed.CenterOnStart(&x, &y);
        SCOPED_TRACE(testing::Message() << "start " << c.sx << "," << c.sy);
        EXPECT_EQ(ed.m_nViewX, c.viewX);
        EXPECT_EQ(ed.m_nViewY, c.viewY);
        EXPECT_EQ(x, c.outX);
        EXPECT_EQ(y, c.outY);
        EXPECT_TRUE(ed.IsInStage(x, y));
    }
    // The window's far corner lies in the stage, one cell beyond does not.
    EXPECT_TRUE(ed.IsInStage(19, 14));
    ed.m_nViewX = 44;
    ed.m_nViewY = 15;
    EXPECT_TRUE(ed.IsInStage(19, 14));
    EXPECT_FALSE(ed.IsInStage(20, 14));
    EXPECT_FALSE(ed.IsInStage(19, 15));
    EXPECT_FALSE(ed.IsInStage(-45, 0));
}

} // namespace
