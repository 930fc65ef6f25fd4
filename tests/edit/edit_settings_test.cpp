// The stage-setting pages through the real program loop: keys from the main
// menu into each page, the values stepped, kept by decide and put back by
// cancel, the list pages' rows, and the texts the pages show.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell_services.h"
#include "platform/gfx/screen.h"
#include "stage/model.h"
#include "stage/sjis.h"
#include "tests/edit/edit_fixture.h"

namespace {

// Sends key presses to a running program and checks the global stage header, stage cells, cursor
// and editor scene they change. The fixture starts one editor per test. A test then opens a page
// from the main menu, presses keys in it and leaves it, in that order, because opening a page
// requires the main menu to be current. Sounds reach this list through an observer that is on
// since before start-up, so the list is cleared just before a check. The last test draws each
// page's expected screen itself and compares it with the picture the program produced.
std::vector<int> g_sounds;
void RecordSound(int n) { g_sounds.push_back(n); }

using Sounds = std::vector<int>;

constexpr int kUp = VK_UP, kDown = VK_DOWN, kLeft = VK_LEFT, kRight = VK_RIGHT;
constexpr int kDecide = 'Z', kCancel = 'X';

// Main menu rows of the pages.
enum Row {
    // The numbers are cursor positions in the main menu, and a page's editor state is its row plus
    // 2, for example row 3 and state 5. OpenPage relies on that offset, so rows and states must
    // keep the same order.
    ROW_TIME = 3, ROW_SCROLLLIMIT = 4, ROW_SCROLLX = 5, ROW_SCROLLY = 6, ROW_BACK = 7, ROW_WIDTH = 8,
    ROW_HEIGHT = 9, ROW_CLEAR = 10, ROW_BGM = 11, ROW_GRAVITY = 12, ROW_HITLEVEL = 13, ROW_FRAMERATE = 14,
};

class EditSettingsTest : public ::testing::Test {
protected:
    // The settings file and the sound observer are in place before the editor starts. A failed
    // assertion here makes the test framework skip the test body, so no test works on an editor
    // that did not start.
    void SetUp() override {
        dir_.SetIni(0, 1, 0, 2);
        g_sounds.clear();
        SetSoundObserver(RecordSound);
        ASSERT_TRUE(edittest::StartEditor(run_));
    }
    // The observer outlives the fixture unless it is removed, and would keep filling the list
    // during later tests.
    void TearDown() override { SetSoundObserver(nullptr); }

    static EditScene& Ed() { return edittest::Editor(); }

    // From the main menu into the page of a row; its first frame has run.
    void OpenPage(int row) {
        ASSERT_EQ(Ed().m_nState, EDITSTATE_MAINMENU);
        // Moves one row at a time towards the target from wherever the cursor stands, since it
        // stays on the row of the page left last. The bound of 20 presses turns a row that cannot
        // be reached into a failed assertion instead of an endless loop.
        for (int i = 0; i < 20 && g_Cursor.nY != row; ++i)
            ASSERT_TRUE(playtest::Press(run_, g_Cursor.nY < row ? kDown : kUp));
        ASSERT_EQ(g_Cursor.nY, row);
        ASSERT_TRUE(playtest::Press(run_, kDecide));
        ASSERT_EQ(Ed().m_nState, row + 2);
    }
    void Keys(const std::vector<int>& keys) {
        // A fatal assertion returns from this helper alone, not from the test. Callers therefore
        // wrap the helpers in ASSERT_NO_FATAL_FAILURE, or the test would go on with a wrong
        // screen.
        for (int k : keys) ASSERT_TRUE(playtest::Press(run_, k));
    }
    // Leaves a page with decide or cancel; the menu must come back on `row`.
    void Leave(int key, int row) {
        g_sounds.clear();
        ASSERT_TRUE(playtest::Press(run_, key));
        // The braces make a list of one element, so the check demands exactly one sound for the
        // key: a missing, a different or a second sound fails.
        EXPECT_EQ(g_sounds, Sounds{key == kDecide ? SOUND_DECIDE : SOUND_CANCEL});
        EXPECT_EQ(Ed().m_nState, EDITSTATE_MAINMENU);
        EXPECT_EQ(Ed().m_nSubState, 0);
        EXPECT_EQ(g_Cursor.nY, row);
    }

    // Members are built in this order and destroyed in reverse, so the folder exists for the whole
    // life of the run that uses it.
    GameFolder dir_;
    ShellRun run_;
};

// ---- value pages ---------------------------------------------------------------

struct ValueCase {
    int row;
    // A pointer to member lets one table and one loop cover every int32_t setting. Gravity is a
    // double and height is not written until decide, so both have tests of their own.
    int32_t StageHeader::*field;
    int32_t from;
    std::vector<int> keys;
    int32_t to;
};

TEST_F(EditSettingsTest, ValuePagesStepWrapAndClampThenDecideKeepsAndCancelRestores) {
    // Time moves by 10 with up and down and by 100 with left and right: 300 goes to 290, 280 and
    // then 380. The other two fields move by 1 and 10: 60 goes to 50 and then 49. A step past an
    // end stops there first, as 115 + 10 gives 121 and not 125, and a further step from the end
    // itself wraps to the other end.
    const ValueCase cases[] = {
        // Time: 601 is no limit, reached from both ends.
        {ROW_TIME, &StageHeader::m_nTime, 600, {kUp}, 601},
        {ROW_TIME, &StageHeader::m_nTime, 601, {kUp}, 10},
        {ROW_TIME, &StageHeader::m_nTime, 10, {kDown}, 601},
        {ROW_TIME, &StageHeader::m_nTime, 601, {kLeft}, 600},
        {ROW_TIME, &StageHeader::m_nTime, 601, {kDown}, 600},
        {ROW_TIME, &StageHeader::m_nTime, 601, {kRight}, 10},
        {ROW_TIME, &StageHeader::m_nTime, 550, {kRight}, 601},
        {ROW_TIME, &StageHeader::m_nTime, 50, {kLeft}, 10},
        {ROW_TIME, &StageHeader::m_nTime, 15, {kDown}, 10},
        {ROW_TIME, &StageHeader::m_nTime, 300, {kDown, kDown, kRight}, 380},
        // Auto-scroll: 121 is fixed, one wrap step over -120..121.
        {ROW_SCROLLX, &StageHeader::m_nScrollX, 121, {kUp}, -120},
        {ROW_SCROLLX, &StageHeader::m_nScrollX, -120, {kLeft}, 121},
        {ROW_SCROLLX, &StageHeader::m_nScrollX, 115, {kRight}, 121},
        {ROW_SCROLLX, &StageHeader::m_nScrollX, -115, {kLeft}, -120},
        {ROW_SCROLLX, &StageHeader::m_nScrollX, 0, {kDown, kDown}, -2},
        {ROW_SCROLLY, &StageHeader::m_nScrollY, 121, {kUp}, -120},
        {ROW_SCROLLY, &StageHeader::m_nScrollY, -120, {kDown}, 121},
        {ROW_SCROLLY, &StageHeader::m_nScrollY, 5, {kRight, kUp}, 16},
        // Frame rate 30..120.
        {ROW_FRAMERATE, &StageHeader::m_nFrameRate, 120, {kUp}, 30},
        {ROW_FRAMERATE, &StageHeader::m_nFrameRate, 30, {kDown}, 120},
        {ROW_FRAMERATE, &StageHeader::m_nFrameRate, 30, {kLeft}, 120},
        {ROW_FRAMERATE, &StageHeader::m_nFrameRate, 115, {kRight}, 120},
        {ROW_FRAMERATE, &StageHeader::m_nFrameRate, 60, {kLeft, kDown}, 49},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " from " << c.from);
        // Each case runs twice from the same start value, because keeping and restoring can be
        // told apart only by the way the page is left.
        for (int key : {kDecide, kCancel}) {
            // Set before the page opens, since this is the value that cancel has to bring back.
            g_StageHeader.*c.field = c.from;
            ASSERT_NO_FATAL_FAILURE(OpenPage(c.row));
            g_sounds.clear();
            ASSERT_NO_FATAL_FAILURE(Keys(c.keys));
            EXPECT_EQ(g_StageHeader.*c.field, c.to) << "written while the keys are pressed";
            EXPECT_TRUE(g_sounds.empty());
            ASSERT_NO_FATAL_FAILURE(Leave(key, c.row));
            EXPECT_EQ(g_StageHeader.*c.field, key == kDecide ? c.to : c.from);
        }
    }
}

TEST_F(EditSettingsTest, HeightEditsACopyAndResizesOnlyOnDecide) {
    EditScene& ed = Ed();
    // Starts at the upper end so that a single up key shows the wrap. The resize gets the cells
    // and the undo cells along with the header, so that the sizes stay in step.
    ASSERT_EQ(SetStageHeight(&g_StageHeader, &g_StageCells, 512, &g_StageCellsUndo), 1);
    // Up from 512 wraps to 15, but the stage keeps its height until decide.
    ASSERT_NO_FATAL_FAILURE(OpenPage(ROW_HEIGHT));
    ASSERT_NO_FATAL_FAILURE(Keys({kUp}));
    EXPECT_EQ(g_StageHeader.m_nHeight, 512);
    // Values other than 0 are planted after the page has opened, so the zeros checked below can
    // come only from the decide. The view column is planted too, to show that a height change
    // resets the row and leaves the column at 7.
    ed.m_nViewX = 7;
    ed.m_nViewY = 100;
    g_Cursor.nSaveX = 5;
    g_Cursor.nSaveY = 6;
    ASSERT_NO_FATAL_FAILURE(Leave(kDecide, ROW_HEIGHT));
    EXPECT_EQ(g_StageHeader.m_nHeight, 15);
    EXPECT_EQ(g_StageCells.size(), 32u * 15u);
    EXPECT_EQ(ed.m_nViewY, 0);
    EXPECT_EQ(ed.m_nViewX, 7);
    EXPECT_EQ(g_Cursor.nSaveX, 0);
    EXPECT_EQ(g_Cursor.nSaveY, 0);

    // From 15 left wraps to 512; cancel never resizes nor moves the view.
    ASSERT_NO_FATAL_FAILURE(OpenPage(ROW_HEIGHT));
    ASSERT_NO_FATAL_FAILURE(Keys({kLeft}));
    g_Cursor.nSaveX = 5;
    g_Cursor.nSaveY = 6;
    ed.m_nViewY = 0;
    ASSERT_NO_FATAL_FAILURE(Leave(kCancel, ROW_HEIGHT));
    EXPECT_EQ(g_StageHeader.m_nHeight, 15);
    EXPECT_EQ(g_StageCells.size(), 32u * 15u);
    EXPECT_EQ(g_Cursor.nSaveX, 5);
    EXPECT_EQ(g_Cursor.nSaveY, 6);

    // Small and big steps on the copy, decided.
    ASSERT_NO_FATAL_FAILURE(OpenPage(ROW_HEIGHT));
    // On the copy, 15 goes to 25, 35, 36, 35 and 34. The cell count afterwards, 32 * 34, shows
    // that the cells were resized along with the header field.
    ASSERT_NO_FATAL_FAILURE(Keys({kRight, kRight, kUp, kDown, kDown}));
    ASSERT_NO_FATAL_FAILURE(Leave(kDecide, ROW_HEIGHT));
    EXPECT_EQ(g_StageHeader.m_nHeight, 34);
    EXPECT_EQ(g_StageCells.size(), 32u * 34u);

    // Decide with the value unchanged still resets the view row and the parked cursor.
    ed.m_nViewY = 9;
    g_Cursor.nSaveX = 3;
    g_Cursor.nSaveY = 4;
    ASSERT_NO_FATAL_FAILURE(OpenPage(ROW_HEIGHT));
    ASSERT_NO_FATAL_FAILURE(Leave(kDecide, ROW_HEIGHT));
    EXPECT_EQ(g_StageHeader.m_nHeight, 34);
    EXPECT_EQ(ed.m_nViewY, 0);
    EXPECT_EQ(g_Cursor.nSaveX, 0);
    EXPECT_EQ(g_Cursor.nSaveY, 0);
}

// Hit level 1-19: levels above 10 are 1-9 with the speed limit of 60; the
// derived values follow every step and cancel puts both back.
TEST_F(EditSettingsTest, HitLevelDerivesEveryFrameAndCancelRestoresBoth) {
    // A reference to the global header, not a copy, so each check reads what the page has just
    // written.
    const StageHeader& h = g_StageHeader;
    ASSERT_EQ(h.m_nHitLevel, 10);
    ASSERT_NO_FATAL_FAILURE(OpenPage(ROW_HITLEVEL));
    struct Step {
        int key;
        int level, subSteps;
        double speedLimit;
    };
    // The steps run on from each other, starting at level 10. Up to level 10 the sub-steps equal
    // the level and the speed limit is 6 times the level, so level 9 gives 9 and 54. Above 10 the
    // sub-steps are the level less 10 and the limit stays at 60, so level 11 gives 1 and 60.
    const Step steps[] = {
        {kRight, 19, 9, 60.0}, // 20 clamped
        {kUp, 1, 1, 6.0},      // wraps
        {kDown, 19, 9, 60.0},  // wraps back
        {kLeft, 9, 9, 54.0},
        {kUp, 10, 10, 60.0},
        {kUp, 11, 1, 60.0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "to level " << s.level);
        ASSERT_NO_FATAL_FAILURE(Keys({s.key}));
        EXPECT_EQ(h.m_nHitLevel, s.level);
        EXPECT_EQ(h.m_nSubSteps, s.subSteps);
        EXPECT_EQ(h.m_dSpeedLimit, s.speedLimit);
        EXPECT_EQ(h.m_nAirFrames, 6 * s.subSteps);
    }
    ASSERT_NO_FATAL_FAILURE(Leave(kCancel, ROW_HITLEVEL));
    EXPECT_EQ(h.m_nHitLevel, 10);
    EXPECT_EQ(h.m_nSubSteps, 10);
    EXPECT_EQ(h.m_dSpeedLimit, 60.0);
    // The gravity per step is the gravity divided by the square of the sub-steps, here 0.4 / (10 *
    // 10). Going back to level 10 must bring this value back as well, not just the level.
    EXPECT_EQ(h.m_dGravityStep, 0.4 / 100.0);
    EXPECT_EQ(h.m_nInvincibleFrames, 300);

    ASSERT_NO_FATAL_FAILURE(OpenPage(ROW_HITLEVEL));
    // Level 10 goes down to 7, which gives a speed limit of 6 * 7 = 42 and a squared sub-step
    // count of 49.
    ASSERT_NO_FATAL_FAILURE(Keys({kDown, kDown, kDown}));
    ASSERT_NO_FATAL_FAILURE(Leave(kDecide, ROW_HITLEVEL));
    EXPECT_EQ(h.m_nHitLevel, 7);
    EXPECT_EQ(h.m_nSubSteps, 7);
    EXPECT_EQ(h.m_dSpeedLimit, 42.0);
    EXPECT_EQ(h.m_dSubSteps2, 49.0);
}

// Gravity is a double stepped by 0.1 and 1.0 and clamped to 0.1-0.8; the
// per-step gravity derived from it stays until the hit level is set again.
TEST_F(EditSettingsTest, GravitySteppedAsADoubleLeavesTheDerivedStepAlone) {
    const StageHeader& h = g_StageHeader;
    ASSERT_EQ(h.m_dGravity, 0.4);
    const double step = h.m_dGravityStep;
    ASSERT_EQ(step, 0.4 / 100.0);

    ASSERT_NO_FATAL_FAILURE(OpenPage(ROW_GRAVITY));
    g_sounds.clear();
    ASSERT_NO_FATAL_FAILURE(Keys({kDown, kDown, kDown}));
    // Volatile makes each subtraction happen at run time and be stored as a double, the way the
    // page steps the value. Folding the sum or carrying extra precision could give another last
    // bit, and the comparison below is exact.
    volatile double expect = 0.4;
    for (int i = 0; i < 3; ++i) expect = expect - 0.1;
    EXPECT_EQ(h.m_dGravity, expect);
    // The rounded result lies slightly above 0.1, so the lower clamp does not touch it. A value of
    // exactly 0.1 would mean that the page had rounded or clamped.
    EXPECT_NE(h.m_dGravity, 0.1) << "three steps of 0.1 are not 0.3 below 0.4";
    EXPECT_TRUE(g_sounds.empty());
    ASSERT_NO_FATAL_FAILURE(Leave(kDecide, ROW_GRAVITY));
    EXPECT_EQ(h.m_dGravity, expect);
    EXPECT_EQ(h.m_dGravityStep, step);

    // Below 0.1 and above 0.8 clamp, no wrap.
    struct Case {
        double from;
        std::vector<int> keys;
        double to;
    };
    // A big step from 0.4 gives 1.4 or -0.6, which end at 0.8 and 0.1. The last target is written
    // as a sum because adding 0.1 twice to 0.1 does not give the double 0.3.
    const Case cases[] = {
        {0.4, {kRight}, 0.8}, {0.4, {kLeft}, 0.1},      {0.8, {kUp}, 0.8},
        {0.1, {kDown}, 0.1},  {0.1, {kUp, kUp}, 0.1 + 0.1 + 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from);
        g_StageHeader.m_dGravity = c.from;
        ASSERT_NO_FATAL_FAILURE(OpenPage(ROW_GRAVITY));
        ASSERT_NO_FATAL_FAILURE(Keys(c.keys));
        EXPECT_EQ(h.m_dGravity, c.to);
        ASSERT_NO_FATAL_FAILURE(Leave(kCancel, ROW_GRAVITY));
        EXPECT_EQ(h.m_dGravity, c.from);
        EXPECT_EQ(h.m_dGravityStep, step);
    }

    // The hit level page sets the step from the gravity as it is now.
    g_StageHeader.m_dGravity = 0.2;
    ASSERT_NO_FATAL_FAILURE(OpenPage(ROW_HITLEVEL));
    ASSERT_NO_FATAL_FAILURE(Leave(kDecide, ROW_HITLEVEL));
    EXPECT_EQ(h.m_dGravityStep, 0.2 / 100.0);
}

// ---- the scroll-limit list --------------------------------------------------------

TEST_F(EditSettingsTest, ScrollLimitsChooseALimitAndEditItInItsRange) {
    const StageHeader& h = g_StageHeader;
    // The ranges below depend on this width: a smallest or largest column runs from -1 to 32 - 20
    // = 12.
    ASSERT_EQ(h.m_nWidth, 32);
    ASSERT_EQ(h.m_nScrollMinX, -1);
    ASSERT_NO_FATAL_FAILURE(OpenPage(ROW_SCROLLLIMIT));
    EXPECT_EQ(g_Cursor.nY, 4) << "the cursor starts on back";
    // Sub-state 1 is the list and 2 is the editing of the chosen value. The same up and down keys
    // move the cursor in the first and change the value in the second.
    EXPECT_EQ(Ed().m_nSubState, 1);

    // The smallest column: -1 down wraps to width - 20.
    ASSERT_NO_FATAL_FAILURE(Keys({kUp, kUp, kUp, kUp}));
    ASSERT_EQ(g_Cursor.nY, 0);
    ASSERT_NO_FATAL_FAILURE(Keys({kDecide}));
    EXPECT_EQ(Ed().m_nSubState, 2);
    ASSERT_NO_FATAL_FAILURE(Keys({kDown}));
    EXPECT_EQ(h.m_nScrollMinX, 12);
    EXPECT_EQ(g_Cursor.nY, 0) << "the list cursor stays while a value is edited";
    ASSERT_NO_FATAL_FAILURE(Keys({kUp}));
    EXPECT_EQ(h.m_nScrollMinX, -1);
    // Big steps of 10 take -1 to 9 and then to 19, which is cut to 12.
    ASSERT_NO_FATAL_FAILURE(Keys({kRight, kRight}));
    EXPECT_EQ(h.m_nScrollMinX, 12) << "9, then clamped";
    g_sounds.clear();
    ASSERT_NO_FATAL_FAILURE(Keys({kDecide}));
    EXPECT_EQ(g_sounds, Sounds{SOUND_DECIDE});
    EXPECT_EQ(Ed().m_nSubState, 1);
    EXPECT_EQ(g_Cursor.nY, 0);

    // The largest column may be set below the smallest.
    ASSERT_NO_FATAL_FAILURE(Keys({kDown, kDecide, kUp, kUp}));
    EXPECT_EQ(h.m_nScrollMaxX, 1);
    ASSERT_NO_FATAL_FAILURE(Keys({kDecide}));
    EXPECT_EQ(h.m_nScrollMinX, 12);
    EXPECT_EQ(g_Cursor.nY, 1);

    // Rows of a 15-row stage range -1..0; cancel puts the value back.
    ASSERT_NO_FATAL_FAILURE(Keys({kDown, kDecide, kUp}));
    EXPECT_EQ(h.m_nScrollMinY, 0);
    ASSERT_NO_FATAL_FAILURE(Keys({kUp}));
    EXPECT_EQ(h.m_nScrollMinY, -1);
    ASSERT_NO_FATAL_FAILURE(Keys({kUp}));
    EXPECT_EQ(h.m_nScrollMinY, 0);
    g_sounds.clear();
    ASSERT_NO_FATAL_FAILURE(Keys({kCancel}));
    EXPECT_EQ(g_sounds, Sounds{SOUND_CANCEL});
    EXPECT_EQ(h.m_nScrollMinY, -1);
    EXPECT_EQ(Ed().m_nSubState, 1);
    EXPECT_EQ(g_Cursor.nY, 2);
    EXPECT_EQ(Ed().m_nState, EDITSTATE_SCROLLLIMIT);

    // Cancel on the list leaves for the menu, the values kept.
    ASSERT_NO_FATAL_FAILURE(Leave(kCancel, ROW_SCROLLLIMIT));
    EXPECT_EQ(h.m_nScrollMinX, 12);
    EXPECT_EQ(h.m_nScrollMaxX, 1);

    // A taller stage widens the row range; "back" leaves with decide.
    ASSERT_EQ(SetStageHeight(&g_StageHeader, &g_StageCells, 40, &g_StageCellsUndo), 1);
    ASSERT_NO_FATAL_FAILURE(OpenPage(ROW_SCROLLLIMIT));
    // Up from "back" reaches row 3, and down from -1 wraps to the new upper end, 40 - 15 = 25.
    ASSERT_NO_FATAL_FAILURE(Keys({kUp, kDecide, kDown}));
    EXPECT_EQ(h.m_nScrollMaxY, 25);
    ASSERT_NO_FATAL_FAILURE(Keys({kDecide, kDown}));
    ASSERT_EQ(g_Cursor.nY, 4);
    ASSERT_NO_FATAL_FAILURE(Leave(kDecide, ROW_SCROLLLIMIT));
    EXPECT_EQ(h.m_nScrollMaxY, 25);
}

// ---- list pages ---------------------------------------------------------------------

TEST_F(EditSettingsTest, WidthRowsResizeAndResetTheViewColumnAndParkedCursor) {
    EditScene& ed = Ed();
    // Row r (up 5 - r times from "back") gives 2^(r+5) columns.
    const int widths[] = {32, 64, 128, 256, 512};
    // The order mixes growing and shrinking, and ends on row 0 so that the checks after the loop
    // start from 32 columns again. Row 4 takes one up key from "back", row 0 takes five.
    for (int r : {4, 1, 3, 0, 2, 0}) {
        SCOPED_TRACE(testing::Message() << "row " << r);
        // Planted anew for each row, so that a reset done by an earlier row cannot pass for one
        // done by this row.
        ed.m_nViewX = 9;
        ed.m_nViewY = 2;
        g_Cursor.nSaveX = 4;
        g_Cursor.nSaveY = 5;
        ASSERT_NO_FATAL_FAILURE(OpenPage(ROW_WIDTH));
        EXPECT_EQ(g_Cursor.nY, 5);
        for (int i = r; i < 5; ++i) ASSERT_NO_FATAL_FAILURE(Keys({kUp}));
        ASSERT_NO_FATAL_FAILURE(Leave(kDecide, ROW_WIDTH));
        EXPECT_EQ(g_StageHeader.m_nWidth, widths[r]);
        EXPECT_EQ(g_StageCells.size(), static_cast<size_t>(widths[r]) * 15u);
        EXPECT_EQ(ed.m_nViewX, 0);
        EXPECT_EQ(ed.m_nViewY, 2);
        EXPECT_EQ(g_Cursor.nSaveX, 0);
        EXPECT_EQ(g_Cursor.nSaveY, 0);
    }
    // "back", and cancel on any row, change nothing.
    ASSERT_EQ(g_StageHeader.m_nWidth, 32);
    struct Leaving {
        std::vector<int> keys;
        int leave;
    };
    // Leaves through "back" with decide, from row 3 with cancel, and from "back" with cancel. The
    // marks planted below must survive all three, as must the width.
    for (const Leaving& l : {Leaving{{}, kDecide}, Leaving{{kUp, kUp}, kCancel}, Leaving{{}, kCancel}}) {
        ed.m_nViewX = 9;
        g_Cursor.nSaveX = 4;
        ASSERT_NO_FATAL_FAILURE(OpenPage(ROW_WIDTH));
        ASSERT_NO_FATAL_FAILURE(Keys(l.keys));
        ASSERT_NO_FATAL_FAILURE(Leave(l.leave, ROW_WIDTH));
        EXPECT_EQ(g_StageHeader.m_nWidth, 32);
        EXPECT_EQ(ed.m_nViewX, 9);
        EXPECT_EQ(g_Cursor.nSaveX, 4);
    }
}

TEST_F(EditSettingsTest, BackgroundRowsSetTheNumberAndReloadTheSurface) {
    // The cursor starts on "back" (row 10); down wraps to row 0.
    struct Case {
        std::vector<int> keys;
        int leave;
        int backNo;
        const char* file; // the picture loaded, null: none
    };
    // The cases build on each other: the 9 set by the second is what the third and fourth must
    // leave alone. Four down keys go from row 10 to rows 0, 1, 2 and 3.
    const Case cases[] = {
        {{kDown, kDown, kDown, kDown}, kDecide, 3, "bmp\\背景＿廃墟.bmp"},
        {{kUp}, kDecide, 9, "bmp\\背景＿パズル.bmp"},
        {{kDown}, kCancel, 9, nullptr}, // cancel on row 0 changes nothing
        {{}, kDecide, 9, nullptr},      // "back"
        {{kDown}, kDecide, 0, "bmp\\背景＿草原.bmp"},
    };
    char* loaded = g_BitmapList[SURFACE_BACK].file;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.backNo);
        // The loaded file name is overwritten before the page opens. If "none" is still there
        // afterwards, the background was not loaded again; the surface alone would not show this,
        // since it exists in every case.
        std::snprintf(loaded, sizeof g_BitmapList[SURFACE_BACK].file, "none");
        ASSERT_NO_FATAL_FAILURE(OpenPage(ROW_BACK));
        EXPECT_EQ(g_Cursor.nY, 10);
        ASSERT_NO_FATAL_FAILURE(Keys(c.keys));
        ASSERT_NO_FATAL_FAILURE(Leave(c.leave, ROW_BACK));
        EXPECT_EQ(g_StageHeader.m_nBackNo, c.backNo);
        EXPECT_EQ(std::string(loaded), c.file ? Cp932(c.file) : std::string("none"));
        EXPECT_TRUE(g_Surface[SURFACE_BACK].lpDT != nullptr || g_Surface[SURFACE_BACK].lpDDS != nullptr);
    }
}

TEST_F(EditSettingsTest, ClearRowsClearTheMapOrPutTheDefaultWalls) {
    const int w = g_StageHeader.m_nWidth, h = g_StageHeader.m_nHeight;
    // Cells are stored row by row, so (x, y) is at y * width + x. The lambda returns a reference,
    // which lets the test write cells as well as read them, and at() throws on an index outside
    // the stage.
    auto cell = [w](int x, int y) -> StageCell& { return g_StageCells.at(static_cast<size_t>(y) * w + x); };
    auto mark = [&] {
        cell(5, 5).m_Block.m_nBlockNo = 7;
        cell(6, 6).m_Item.m_nItemNo = 3;
    };
    // Cancel and "back" keep the map.
    for (const std::vector<int>& keys : {std::vector<int>{kUp}, std::vector<int>{}}) {
        mark();
        ASSERT_NO_FATAL_FAILURE(OpenPage(ROW_CLEAR));
        EXPECT_EQ(g_Cursor.nY, 2);
        ASSERT_NO_FATAL_FAILURE(Keys(keys));
        ASSERT_NO_FATAL_FAILURE(Leave(keys.empty() ? kDecide : kCancel, ROW_CLEAR));
        EXPECT_EQ(cell(5, 5).m_Block.m_nBlockNo, 7);
    }
    // Row 0: an empty map with the start put back.
    mark();
    ASSERT_NO_FATAL_FAILURE(OpenPage(ROW_CLEAR));
    ASSERT_NO_FATAL_FAILURE(Keys({kUp, kUp}));
    ASSERT_NO_FATAL_FAILURE(Leave(kDecide, ROW_CLEAR));
    EXPECT_EQ(cell(5, 5).m_Block.m_nBlockNo, 0);
    EXPECT_EQ(cell(6, 6).m_Item.m_nItemNo, 0);
    EXPECT_EQ(cell(0, h - 1).m_Block.m_nBlockNo, 0);
    // Begins at -1 so that a start really found at 0, 0 differs from outputs that were not
    // written.
    int sx = -1, sy = -1;
    FindStartPos(&g_StageHeader, &g_StageCells, &sx, &sy);
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sy, 0);
    // Row 1: the default walls and the start above the floor.
    mark();
    ASSERT_NO_FATAL_FAILURE(OpenPage(ROW_CLEAR));
    ASSERT_NO_FATAL_FAILURE(Keys({kUp}));
    ASSERT_NO_FATAL_FAILURE(Leave(kDecide, ROW_CLEAR));
    EXPECT_EQ(cell(5, 5).m_Block.m_nBlockNo, 0);
    EXPECT_EQ(cell(6, 6).m_Item.m_nItemNo, 0);
    const BlockDef& wall = g_PartsTable.at(1).m_Block;
    // If the wall's number were 0, the comparisons below would also pass on an empty map.
    ASSERT_NE(wall.m_nBlockNo, 0);
    // In the 32 x 15 stage these are the bottom-left cell (0, 14), a cell of the right edge (31,
    // 3), and the start at (1, 13), one row above the bottom.
    EXPECT_EQ(cell(0, h - 1).m_Block.m_nBlockNo, wall.m_nBlockNo);
    EXPECT_EQ(cell(w - 1, 3).m_Block.m_nBlockNo, wall.m_nBlockNo);
    EXPECT_EQ(cell(1, h - 2).m_Chara.m_nKind, 1);
}

TEST_F(EditSettingsTest, MusicRowAsksForAFileAndReturnsOnTheSameRow) {
    std::filesystem::create_directories(dir_.Path() / "midi");
    dir_.Write("midi/song.mid", "MThd");
    // OpenPage does not fit here, because it expects the page's state to last after the key press,
    // while this page is gone one frame later. Tap gives the number of the frame, so the run can
    // stop on exactly that one.
    auto enter = [this] {
        ASSERT_EQ(Ed().m_nState, EDITSTATE_MAINMENU);
        while (g_Cursor.nY != ROW_BGM) ASSERT_TRUE(playtest::Press(run_, g_Cursor.nY < ROW_BGM ? kDown : kUp));
        // The page asks and leaves in the frame it is entered: the decide
        // frame and the next are back on the menu.
        const uint64_t f = run_.Tap(kDecide);
        ASSERT_TRUE(run_.RunTo(f));
        EXPECT_EQ(Ed().m_nState, EDITSTATE_BGM);
        ASSERT_TRUE(run_.RunTo(f + 1));
        EXPECT_EQ(Ed().m_nState, EDITSTATE_MAINMENU);
        EXPECT_EQ(Ed().m_nSubState, 0);
        EXPECT_EQ(g_Cursor.nY, ROW_BGM);
    };
    // The answer is queued before the page is entered, since the page asks at once. The full path
    // chosen here is stored as a path relative to the game folder.
    run_.Script().AnswerFile((dir_.Path() / "midi" / "song.mid").string());
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_STREQ(g_StageHeader.m_szMidi, ".\\midi\\song.mid");

    // A cancelled dialog keeps the music.
    run_.Script().CancelFile();
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_STREQ(g_StageHeader.m_szMidi, ".\\midi\\song.mid");
    ASSERT_TRUE(run_.RunFrames(2));
    EXPECT_EQ(g_Cursor.nY, ROW_BGM);
}

// ---- what the pages show -----------------------------------------------------------

std::vector<uint32_t> BackBuffer() {
    std::vector<uint32_t> out;
    EXPECT_TRUE(DDReadBackBufferXrgb(out));
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return out;
}

TEST_F(EditSettingsTest, PagesShowTheirTextsOverTheEditorScreen) {
    constexpr auto kTime = stage::Sjis<96>("^ﾀｲﾑ@ﾉﾍﾝｺｳ\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   250");
    constexpr auto kTimeNone = stage::Sjis<96>("^ﾀｲﾑ@ﾉﾍﾝｺｳ\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   ﾑｾｲｹﾞﾝ");
    constexpr auto kFixed = stage::Sjis<96>("^ｽｸﾛｰﾙ@^ｽﾋﾟｰﾄﾞ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   ｺﾃｲ");
    constexpr auto kSpeed = stage::Sjis<96>("^ｽｸﾛｰﾙ@^ｽﾋﾟｰﾄﾞ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   -7");
    constexpr auto kHeight = stage::Sjis<96>("ﾀﾃﾉ^ｻｲｽﾞ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   15");
    constexpr auto kGravRec = stage::Sjis<96>("ｼﾞｭｳﾘｮｸ\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   0.4(ｽｲｼｮｳ)");
    constexpr auto kGrav = stage::Sjis<96>("ｼﾞｭｳﾘｮｸ\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   0.3");
    // Levels 11 and 1 both appear as 1 and differ only in the speed limit shown, 60 against 6. The
    // ｽｲｼｮｳ mark appears at level 10, gravity 0.4 and rate 60, and is gone one step away from
    // each.
    constexpr auto kHit10 = stage::Sjis<128>("ｱﾀﾘﾊﾝﾃｲ^ﾚﾍﾞﾙ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   10(ｽｲｼｮｳ)\n^ｽﾋﾟｰﾄﾞ@ｾｲｹﾞﾝ 60");
    constexpr auto kHit11 = stage::Sjis<128>("ｱﾀﾘﾊﾝﾃｲ^ﾚﾍﾞﾙ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   1\n^ｽﾋﾟｰﾄﾞ@ｾｲｹﾞﾝ 60");
    constexpr auto kHit1 = stage::Sjis<128>("ｱﾀﾘﾊﾝﾃｲ^ﾚﾍﾞﾙ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   1\n^ｽﾋﾟｰﾄﾞ@ｾｲｹﾞﾝ 6");
    constexpr auto kRate60 = stage::Sjis<96>("^ﾌﾚｰﾑﾚｰﾄ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   60(ｽｲｼｮｳ)");
    constexpr auto kRate = stage::Sjis<96>("^ﾌﾚｰﾑﾚｰﾄ@\n(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)\n   59");
    constexpr auto kLimits = stage::Sjis<256>(
        " ﾖｺ^ｽｸﾛｰﾙ@ﾉｻｲｼｮｳﾁ ^ｵｰﾙ@\n ﾖｺ^ｽｸﾛｰﾙ@ﾉｻｲﾀﾞｲﾁ   7\n ﾀﾃ^ｽｸﾛｰﾙ@ﾉｻｲｼｮｳﾁ   0\n ﾀﾃ^ｽｸﾛｰﾙ@ﾉｻｲﾀﾞｲﾁ ^ｵｰﾙ@\n ﾓﾄﾞﾙ");
    constexpr auto kWidth = stage::Sjis<64>("ﾖｺﾉ^ﾁｯﾌﾟ@ｽｳ\n 32\n 64\n 128\n 256\n 512\n ﾓﾄﾞﾙ");
    constexpr auto kClear = stage::Sjis<64>("^ｸﾘｱ@ｼﾏｽｶ?\n ^ｸﾘｱ@\n ^ﾃﾞﾌｫﾙﾄｸﾘｱ@\n ﾓﾄﾞﾙ");
    constexpr auto kBack = stage::Sjis<160>(
        "ﾊｲｹｲﾉｾﾝﾀｸ\n ｿｳｹﾞﾝ\n ﾓﾘ\n ｽｲﾁｭｳ\n ﾊｲｷｮ\n ｳﾁｭｳ\n ﾄﾞｳｸﾂ\n ｼﾛ\n ﾔﾐ\n ﾋｶﾘ\n ^ﾊﾟｽﾞﾙ@\n ﾓﾄﾞﾙ");

    struct Case {
        const char* name;
        int row;
        // A plain function pointer takes only lambdas without captures, which is why they reach
        // the header through the static pointer H below.
        void (*set)();
        std::vector<int> keys;
        const char* text;
        // The height is 32 per text line, such as 3 lines for 96 or 12 for 384, and each window is
        // centred on (320, 240). A page with another number of lines needs both y and h changed.
        int x, y, w, h;   // the window
        // On a list the cursor lies 32 below the window's top for each line above it, the title
        // included: row 4 of the width page is at 128 + 5 * 32 = 288. The value pages have it on
        // their third line, 64 below the top.
        int cx, cy;       // the cursor image
    };
    StageHeader& hd = g_StageHeader;
    static StageHeader* H;
    H = &hd;
    // Some cases depend on what is there already: "limit edited" shows the limits set by the case
    // before it, and "height", "hit 10" and "rate 60" show the values the stage started with.
    // Moving cases around can break them.
    const Case cases[] = {
        {"time", ROW_TIME, [] { H->m_nTime = 250; }, {}, kTime.c_str(), 96, 192, 448, 96, 160, 256},
        {"no limit", ROW_TIME, [] { H->m_nTime = 600; }, {kUp}, kTimeNone.c_str(), 96, 192, 448, 96, 160, 256},
        {"fixed", ROW_SCROLLX, [] { H->m_nScrollX = 121; }, {}, kFixed.c_str(), 96, 192, 448, 96, 160, 256},
        {"speed", ROW_SCROLLY, [] { H->m_nScrollY = -7; }, {}, kSpeed.c_str(), 96, 192, 448, 96, 160, 256},
        {"height", ROW_HEIGHT, [] {}, {}, kHeight.c_str(), 96, 192, 448, 96, 160, 256},
        {"gravity 0.1 up 3", ROW_GRAVITY, [] { H->m_dGravity = 0.1; }, {kUp, kUp, kUp}, kGravRec.c_str(), 96, 192, 448,
         96, 160, 256},
        {"gravity 0.3", ROW_GRAVITY, [] { H->m_dGravity = 0.4; }, {kDown}, kGrav.c_str(), 96, 192, 448, 96, 160, 256},
        {"hit 10", ROW_HITLEVEL, [] {}, {}, kHit10.c_str(), 96, 176, 448, 128, 160, 240},
        {"hit 11", ROW_HITLEVEL, [] {}, {kUp}, kHit11.c_str(), 96, 176, 448, 128, 160, 240},
        {"hit 1", ROW_HITLEVEL, [] { SetHitLevel(H, 2); }, {kDown}, kHit1.c_str(), 96, 176, 448, 128, 160, 240},
        {"rate 60", ROW_FRAMERATE, [] {}, {}, kRate60.c_str(), 96, 192, 448, 96, 160, 256},
        {"rate 59", ROW_FRAMERATE, [] {}, {kDown}, kRate.c_str(), 96, 192, 448, 96, 160, 256},
        {"limits", ROW_SCROLLLIMIT,
         [] {
             // Three kinds of value in one picture: -1 appears as ｵｰﾙ, while 7 and also 0 appear
             // as numbers, so 0 is a real limit.
             H->m_nScrollMinX = -1;
             H->m_nScrollMaxX = 7;
             H->m_nScrollMinY = 0;
             H->m_nScrollMaxY = -1;
         },
         {}, kLimits.c_str(), 16, 160, 608, 160, 16, 288},
        {"limit edited", ROW_SCROLLLIMIT, [] {}, {kUp, kUp, kUp, kDecide}, kLimits.c_str(), 16, 160, 608, 160, 496, 192},
        {"width", ROW_WIDTH, [] {}, {kUp}, kWidth.c_str(), 176, 128, 288, 224, 176, 288},
        {"clear", ROW_CLEAR, [] {}, {}, kClear.c_str(), 160, 176, 320, 128, 160, 272},
        {"back", ROW_BACK, [] {}, {kDown}, kBack.c_str(), 176, 48, 288, 384, 176, 80},
    };
    EditScene& ed = Ed();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        ASSERT_NO_FATAL_FAILURE(OpenPage(c.row));
        ASSERT_NO_FATAL_FAILURE(Keys(c.keys));
        // One more frame, so that the picture includes the effect of the last key.
        ASSERT_TRUE(run_.RunFrames(1));
        // Taken before the expected screen is drawn below. That screen is drawn in layers: the
        // editor's background, then the window with its text, then the cursor image on top.
        const std::vector<uint32_t> shown = run_.Picture();
        ed.DrawEditorBack(&g_sdBackBuffer, true);
        DDDrawWindowText(&g_sdBackBuffer, c.x, c.y, c.w, c.h, &g_Surface[SURFACE_WINDOW], 1, 31, &g_Surface[SURFACE_FONT32],
                         32, 32, c.text, 0);
        DDBltFast(&g_sdBackBuffer, c.cx, c.cy, 32, 32, &g_Surface[SURFACE_ACCESSORY], 0, 0, 1);
        const std::vector<uint32_t> want = BackBuffer();
        // Fatal, because the loop below indexes both pictures by the size of one.
        ASSERT_EQ(shown.size(), want.size());
        int wrong = 0;
        // Each differing pixel adds 1, so a wrong page reports one count instead of a failure per
        // pixel.
        for (size_t i = 0; i < want.size(); ++i) wrong += (shown[i] & 0xFFFFFF) != want[i];
        EXPECT_EQ(wrong, 0);
        // Out again, leaving the header as the case found it.
        while (ed.m_nState != EDITSTATE_MAINMENU) ASSERT_TRUE(playtest::Press(run_, kCancel));
        EXPECT_EQ(g_Cursor.nY, c.row);
    }
}

} // namespace
