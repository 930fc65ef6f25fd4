// The editor's file menu through the real program loop: a whole session
// saved and loaded back, the quick save and its message, a failed save,
// the names the save dialog proposes, palettes and the default palette, a
// new stage, and the saved stage played from the construction menu.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/shell_services.h"
#include "host/core/headless.h"
#include "host/text/cp932.h"
#include "stage/model.h"
#include "stage/small_files.h"
#include "stage/stage_file.h"
#include "tests/edit/edit_fixture.h"

namespace {

using host::headless::MouseButton;
using host::ui::AskedDialog;

// Observed sound numbers in the order played. It sits at namespace scope because RecordSound, the
// observer, is a plain function with no object to store into. SetUp empties it, and a test that
// checks sounds clears it again just before its click.
std::vector<int> g_sounds;
void RecordSound(int n) { g_sounds.push_back(n); }

using edittest::CellPt;
using edittest::PenPt;
using edittest::Pt;
using edittest::SameCell;
// Centre of the minus or plus button on a row of the pen page. Rows are 16 pixels apart, so row 8
// plus is x 508, y 109 + 128 + 8 = 245.
Pt RowButton(int row, bool plus) { return {plus ? 508 : 492, 109 + 16 * row + 8}; }
constexpr Pt kSaveButton = {112, 456};
constexpr Pt kSavePaletteAsButton = {418, 144};

// The values are cursor rows of the file menu, compared with g_Cursor.nY by ToRow, so they must
// follow the order on screen. Row 7, "back", is where the menu opens.
constexpr int kRowNew = 0, kRowSave = 1, kRowSaveAs = 2, kRowLoad = 3, kRowSavePalette = 4, kRowLoadPalette = 5,
              kRowDefaultPalette = 6;

// Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
// vector, which then fails the comparison with a written model.
std::vector<uint8_t> FileBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

::testing::AssertionResult SameCells(const std::vector<StageCell>& a, const std::vector<StageCell>& b) {
    // The sizes must agree before the loop, since it indexes b by the length of a.
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "size " << a.size() << " vs " << b.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameCell(a[i], b[i])) return ::testing::AssertionFailure() << "cell " << i << " differs";
    return ::testing::AssertionSuccess();
}
// Compares whole tables, so bytes behind a name's terminator count as well.
bool SameNames(const NameTable& a, const NameTable& b) { return std::memcmp(a, b, sizeof(NameTable)) == 0; }

// The live stage and palette, copied.
struct Snapshot {
    // Everything a stage file is built from here is copied by value, so later edits to the globals
    // do not reach a snapshot. Tests either compare it with the live stage or change it by hand
    // into the stage they expect.
    StageHeader header{};
    std::vector<StageCell> cells, pens;
    NameTable blockNames{}, charaNames{}, itemNames{};
    static Snapshot Take() {
        Snapshot s;
        s.header = g_StageHeader;
        s.cells = g_StageCells;
        s.pens = g_PartsTable;
        // The name tables are arrays and cannot be assigned, hence memcpy.
        std::memcpy(s.blockNames, g_szBlockNames, sizeof(NameTable));
        std::memcpy(s.charaNames, g_szCharaNames, sizeof(NameTable));
        std::memcpy(s.itemNames, g_szItemNames, sizeof(NameTable));
        return s;
    }
    // The bytes of a stage file of this model.
    std::vector<uint8_t> StageFileBytes(const std::filesystem::path& scratch) const {
        const std::string path = scratch.string();
        // The expected bytes come from the program's own writer, run on this snapshot. Comparing
        // them with a saved file therefore shows that the right model reached the file; it does
        // not check the format by itself. The check is an EXPECT because a fatal assertion cannot
        // be used in a function that returns a value.
        EXPECT_EQ(SaveStageFile(&header, &cells, &pens, &blockNames, &charaNames, &itemNames, nullptr, path.c_str()), 1);
        return FileBytes(scratch);
    }
    ::testing::AssertionResult IsLive() const {
        // Checks header, map, pens and names in that order and stops at the first difference, so
        // the message names one part. The stage path and the undo cells are not part of the
        // comparison; tests check the path separately.
        if (std::memcmp(&header, &g_StageHeader, sizeof header) != 0) return ::testing::AssertionFailure() << "header differs";
        if (auto r = SameCells(cells, g_StageCells); !r) return r << " (map)";
        if (auto r = SameCells(pens, g_PartsTable); !r) return r << " (pens)";
        if (!SameNames(blockNames, g_szBlockNames) || !SameNames(charaNames, g_szCharaNames) ||
            !SameNames(itemNames, g_szItemNames))
            return ::testing::AssertionFailure() << "names differ";
        return ::testing::AssertionSuccess();
    }
};

std::vector<AskedDialog> Asked(AskedDialog::Kind kind) {
    // The matching dialogs are copied out in the order they were asked, so the result stays usable
    // after ClearAskedDialogs.
    std::vector<AskedDialog> out;
    for (const AskedDialog& a : host::ui::AskedDialogs())
        if (a.kind == kind) out.push_back(a);
    return out;
}
size_t FileDialogsAsked() {
    // Zero means that neither a save nor an open dialog appeared, which is how the tests recognise
    // a quick save.
    return Asked(AskedDialog::Kind::SaveFile).size() + Asked(AskedDialog::Kind::OpenFile).size();
}
bool EndsWith(const std::string& s, const std::string& tail) {
    // The length test comes first because the subtraction would wrap around for a tail longer than
    // s. Tests compare path ends this way since the front of the path depends on the test's
    // folder.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Drives the editor by scripted keys, clicks and dialog answers, inside a game folder of the
// test's own. The helpers assert the menu state they start from, and callers wrap them in
// ASSERT_NO_FATAL_FAILURE because a failed ASSERT leaves just the helper, not the test.
class EditFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.SetIni(0, 1, 0, 2);
        // The dialogs are answered with paths in these two folders, so both must exist before a
        // save is tried.
        std::filesystem::create_directories(dir_.Path() / "user_data" / "stg7");
        std::filesystem::create_directories(dir_.Path() / "user_data" / "plt7");
        g_sounds.clear();
        SetSoundObserver(RecordSound);
    }
    // Without this the observer would stay set and sounds from later tests would still be added to
    // g_sounds.
    void TearDown() override { SetSoundObserver(nullptr); }

    std::string StagePath(const std::string& name) const { return (dir_.Path() / "user_data" / "stg7" / name).string(); }
    std::string PalettePath(const std::string& name) const { return (dir_.Path() / "user_data" / "plt7" / name).string(); }

    static ::testing::AssertionResult Click(ShellRun& run, Pt p, MouseButton b = MouseButton::Left) {
        return edittest::Click(run, p.x, p.y, b);
    }
    // Holds the left button over the cells one frame each (the press frame
    // paints nothing, so the first cell is held twice).
    static ::testing::AssertionResult Stroke(ShellRun& run, const std::vector<std::pair<int, int>>& cells) {
        // The list must not be empty, as its first cell places the mouse before the press. With
        // four cells the press is on frame f + 1, the moves on f + 2 to f + 5, the release on f +
        // 6, and the run goes on to f + 7 so that the release is handled.
        const Pt p0 = CellPt(cells[0].first, cells[0].second);
        const uint64_t f = edittest::MoveMouse(run, p0.x, p0.y);
        run.Script().MouseDown(f + 1, MouseButton::Left);
        for (size_t k = 0; k < cells.size(); ++k) {
            const Pt p = CellPt(cells[k].first, cells[k].second);
            run.Script().MouseMove(f + 2 + k, p.x, p.y);
        }
        run.Script().MouseUp(f + 2 + cells.size(), MouseButton::Left);
        if (!run.RunTo(f + 3 + cells.size())) return ::testing::AssertionFailure() << "the program ended";
        return ::testing::AssertionSuccess();
    }
    // Moves a menu cursor to a row by the arrow keys.
    static void ToRow(ShellRun& run, int row) {
        // The cursor is read again after each press, and the direction follows from it. The limit
        // of 20 presses turns a cursor that does not arrive into a failed assertion instead of an
        // endless loop.
        for (int i = 0; i < 20 && g_Cursor.nY != row; ++i)
            ASSERT_TRUE(playtest::Press(run, g_Cursor.nY < row ? VK_DOWN : VK_UP));
        ASSERT_EQ(g_Cursor.nY, row);
    }
    // From the main menu into the file menu (its cursor on "back").
    static void OpenFileMenu(ShellRun& run) {
        ASSERT_EQ(edittest::Editor().m_nState, EDITSTATE_MAINMENU);
        // Row 16 of the main menu opens the file menu; leaving the file menu puts the cursor back
        // there.
        ASSERT_NO_FATAL_FAILURE(ToRow(run, 16));
        ASSERT_TRUE(playtest::Press(run, 'Z'));
        ASSERT_EQ(edittest::Editor().m_nState, EDITSTATE_FILEMENU);
        ASSERT_EQ(g_Cursor.nY, 7);
    }
    // Decides a row of the file menu.
    static void Choose(ShellRun& run, int row) {
        ASSERT_EQ(edittest::Editor().m_nState, EDITSTATE_FILEMENU);
        // Sub-state 1 is the menu waiting for a row. It is 2 while the saved message is up and 3
        // on the new-stage question, and both must be ended before another row can be chosen. A
        // row that opens a dialog needs its answer scripted before this call, because the press
        // below opens it.
        ASSERT_EQ(edittest::Editor().m_nSubState, 1);
        ASSERT_NO_FATAL_FAILURE(ToRow(run, row));
        ASSERT_TRUE(playtest::Press(run, 'Z'));
    }
    // Back from the file menu to the main menu (cancel).
    static void LeaveFileMenu(ShellRun& run) {
        ASSERT_TRUE(playtest::Press(run, 'X'));
        ASSERT_EQ(edittest::Editor().m_nState, EDITSTATE_MAINMENU);
        ASSERT_EQ(g_Cursor.nY, 16);
    }
    // The editor started with the stage file at `path` loaded by the file menu.
    void StartWithStage(ShellRun& run, const std::string& path) {
        ASSERT_TRUE(edittest::StartEditor(run));
        ASSERT_NO_FATAL_FAILURE(OpenFileMenu(run));
        // The answer is queued first, since deciding the load row opens the dialog at once. The
        // state check below does not prove that the load worked; the caller confirms that by
        // g_szStagePath.
        run.Script().AnswerFile(path);
        ASSERT_NO_FATAL_FAILURE(Choose(run, kRowLoad));
        ASSERT_EQ(edittest::Editor().m_nState, EDITSTATE_FILEMENU);
    }

    // Belongs to the fixture and not to a run, so several ShellRun objects in one test see the
    // same files.
    GameFolder dir_;
};

// ---- a whole session --------------------------------------------------------

TEST_F(EditFileTest, ASessionSavesLoadsBackAndPlaysFromTheConstructionMenu) {
    const std::string path = StagePath("session.stg7k421");
    // The expected stage, kept outside the blocks so that it outlives the three program runs. It
    // is changed by hand next to each edit instead of being copied again, so an edit that touches
    // a wrong cell shows up as a difference.
    Snapshot model;
    {
        // Each run has its own block, so one program is gone before the next starts and the stage
        // can pass between them by file alone.
        ShellRun run;
        ASSERT_TRUE(edittest::StartEditor(run));
        // An empty path marks a stage without a file, which is why the first save below has to ask
        // for a name.
        ASSERT_TRUE(g_szStagePath[0] == 0);
        // The header through the setting pages: time 300 (no limit, up to
        // 10, right three times to 310, down to 300), width 64 (list row 1),
        // height 20 (up five times from 15).
        ASSERT_EQ(g_StageHeader.m_nTime, 601);
        ASSERT_NO_FATAL_FAILURE(ToRow(run, 3));
        ASSERT_TRUE(playtest::Press(run, 'Z'));
        ASSERT_EQ(edittest::Editor().m_nState, EDITSTATE_TIME);
        // Right adds 100 and down takes off 10, so the value goes 10, 110, 210, 310 and then 300.
        for (int vk : {VK_UP, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN}) ASSERT_TRUE(playtest::Press(run, vk));
        ASSERT_TRUE(playtest::Press(run, 'Z'));
        ASSERT_EQ(g_StageHeader.m_nTime, 300);
        ASSERT_NO_FATAL_FAILURE(ToRow(run, 8));
        ASSERT_TRUE(playtest::Press(run, 'Z'));
        ASSERT_EQ(edittest::Editor().m_nState, EDITSTATE_WIDTH);
        ASSERT_NO_FATAL_FAILURE(ToRow(run, 1));
        ASSERT_TRUE(playtest::Press(run, 'Z'));
        ASSERT_EQ(g_StageHeader.m_nWidth, 64);
        ASSERT_NO_FATAL_FAILURE(ToRow(run, 9));
        ASSERT_TRUE(playtest::Press(run, 'Z'));
        ASSERT_EQ(edittest::Editor().m_nState, EDITSTATE_HEIGHT);
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(playtest::Press(run, VK_UP));
        ASSERT_TRUE(playtest::Press(run, 'Z'));
        ASSERT_EQ(g_StageHeader.m_nHeight, 20);
        ASSERT_EQ(edittest::Editor().m_nState, EDITSTATE_MAINMENU);
        // Taken after the resize, so the copied map already has rows of 64 cells and the y * 64 +
        // x indexes below fit it.
        model = Snapshot::Take();

        // Blocks of pen 5 on row 10, a character of pen 2 on (6, 4).
        ASSERT_TRUE(edittest::EnterMap(run, EDITSTATE_BLOCKS));
        ASSERT_TRUE(Click(run, PenPt(5)));
        const std::vector<std::pair<int, int>> row10 = {{4, 10}, {5, 10}, {6, 10}, {7, 10}};
        ASSERT_TRUE(Stroke(run, row10));
        // The pairs used for the stroke are turned into map indexes: (4, 10) is 10 * 64 + 4 = 644,
        // and the four cells run to 647.
        for (auto [x, y] : row10) model.cells[static_cast<size_t>(y) * 64 + x].m_Block = model.pens[5].m_Block;
        ASSERT_TRUE(playtest::Press(run, 'X'));
        ASSERT_TRUE(edittest::EnterMap(run, EDITSTATE_CHARAS));
        // Pen 2's life 10 up on its page (row 8, a right click steps by 10).
        ASSERT_TRUE(Click(run, PenPt(2), MouseButton::Right));
        ASSERT_EQ(edittest::Editor().m_nPageMode, PAGEMODE_PEN);
        ASSERT_TRUE(Click(run, RowButton(8, true), MouseButton::Right));
        // The addition is done in int, so the cast brings it back to the width of the field.
        model.pens[2].m_Chara.m_nLife = static_cast<int8_t>(model.pens[2].m_Chara.m_nLife + 10);
        ASSERT_EQ(g_PartsTable[2].m_Chara.m_nLife, model.pens[2].m_Chara.m_nLife);
        ASSERT_TRUE(Click(run, {400, 300})); // closes the page
        ASSERT_EQ(edittest::Editor().m_nPageMode, PAGEMODE_PALETTE);
        ASSERT_TRUE(Click(run, PenPt(2)));
        ASSERT_TRUE(Stroke(run, {{6, 4}}));
        // The expected character starts as the changed pen, so it carries the raised life. Kind
        // and facing are set explicitly. Cell (6, 4) is index 4 * 64 + 6 = 262.
        CharaDef c = model.pens[2].m_Chara;
        c.m_nKind = 2;
        c.m_nFacing = 0;
        model.cells[4 * 64 + 6].m_Chara = c;
        // Checked before the save, so that a later difference in the file cannot come from the
        // painting.
        ASSERT_TRUE(SameCells(model.cells, g_StageCells));
        ASSERT_TRUE(SameCells(model.pens, g_PartsTable));
        ASSERT_TRUE(playtest::Press(run, 'X'));

        // Row 1 on a new stage: the dialog with an empty name, no message.
        ASSERT_NO_FATAL_FAILURE(OpenFileMenu(run));
        // Forgets earlier dialogs, so the count below belongs to this one press.
        host::ui::ClearAskedDialogs();
        run.Script().AnswerFile(path);
        ASSERT_NO_FATAL_FAILURE(Choose(run, kRowSave));
        const auto saves = Asked(AskedDialog::Kind::SaveFile);
        ASSERT_EQ(saves.size(), 1u);
        EXPECT_EQ(saves[0].name, "");
        EXPECT_EQ(saves[0].folder, "user_data\\stg7\\");
        EXPECT_EQ(saves[0].title, Cp932("保存先のファイルの選択"));
        EXPECT_EQ(saves[0].defExt, "stg7k421");
        // The filter has a zero byte in the middle, so its length is given: 24 characters, the
        // zero, and 10 for the pattern make 35. Without the length the string would end at the
        // zero.
        EXPECT_EQ(saves[0].filter, std::string("StageFile ( *.stg7k421 )\0*.stg7k421", 35));
        EXPECT_EQ(edittest::Editor().m_nSubState, 1) << "no message after a save through the dialog";
        EXPECT_TRUE(EndsWith(g_szStagePath, "\\session.stg7k421")) << g_szStagePath;
        EXPECT_EQ(FileBytes(path), model.StageFileBytes(dir_.Path() / "model.stg7k421"));

        // A quick save overwrites the file and shows the message.
        model.cells[3 * 64 + 20].m_Block = model.pens[7].m_Block;
        // The same change goes straight into the live map. The file on disk no longer matches the
        // model, so the comparison after the quick save passes only if the file was really written
        // again.
        g_StageCells[3 * 64 + 20].m_Block = model.pens[7].m_Block;
        host::ui::ClearAskedDialogs();
        // The screen before the message, kept to count the pixels that the window changes.
        const std::vector<uint32_t> before = run.Picture();
        ASSERT_NO_FATAL_FAILURE(Choose(run, kRowSave));
        EXPECT_EQ(FileDialogsAsked(), 0u);
        EXPECT_EQ(FileBytes(path), model.StageFileBytes(dir_.Path() / "model.stg7k421"));
        ASSERT_EQ(edittest::Editor().m_nSubState, 2);
        // One more frame is run so that the picture read below is taken with the message up.
        ASSERT_TRUE(run.RunFrames(1));
        int changed = 0;
        // The area is 288 by 32, or 9216 pixels, in a picture 640 wide. Each comparison adds 0 or
        // 1, and more than 500 changes are wanted, which leaves room for parts that keep their
        // colour.
        for (int y = 224; y < 256; ++y)
            for (int x = 176; x < 464; ++x) changed += run.Pixel(x, y) != before.at(static_cast<size_t>(y) * 640 + x);
        EXPECT_GT(changed, 500) << "the message window";
        std::filesystem::create_directories(APP_CAPTURE_DIR);
        const std::string png = std::string(APP_CAPTURE_DIR) + "/edit_file_menu_saved.png";
        // The picture is written out and its path printed; nothing compares its content.
        EXPECT_TRUE(host::headless::WritePng(png, run.Picture().data(), 640, 480)) << png;
        std::printf("capture: %s\n", png.c_str());
        // Cancel does nothing on the message; decide returns to the menu on row 1.
        ASSERT_TRUE(playtest::Press(run, 'X'));
        EXPECT_EQ(edittest::Editor().m_nSubState, 2);
        ASSERT_TRUE(playtest::Press(run, 'Z'));
        EXPECT_EQ(edittest::Editor().m_nSubState, 1);
        EXPECT_EQ(g_Cursor.nY, kRowSave);

        // The toolbar's save: the same quick save, no message.
        ASSERT_NO_FATAL_FAILURE(LeaveFileMenu(run));
        ASSERT_TRUE(edittest::EnterMap(run, EDITSTATE_BLOCKS));
        model.cells[3 * 64 + 21].m_Block = model.pens[7].m_Block;
        // A further cell, index 3 * 64 + 21 = 213, makes the file out of date again, so this save
        // also has to write it.
        g_StageCells[3 * 64 + 21].m_Block = model.pens[7].m_Block;
        g_sounds.clear();
        ASSERT_TRUE(Click(run, kSaveButton));
        EXPECT_EQ(g_sounds, std::vector<int>{SOUND_DECIDE});
        // The dialog list was last cleared before the first quick save, so zero here covers both
        // of them.
        EXPECT_EQ(FileDialogsAsked(), 0u);
        EXPECT_EQ(edittest::Editor().m_nState, EDITSTATE_BLOCKS);
        EXPECT_EQ(FileBytes(path), model.StageFileBytes(dir_.Path() / "model.stg7k421"));
        ASSERT_TRUE(model.IsLive());
    }
    {
        // A fresh editor loads it back: the same model, the view on the start.
        ShellRun run;
        ASSERT_TRUE(edittest::StartEditor(run));
        EditScene& ed = edittest::Editor();
        // Moves the view away from where the start needs it, so that the checks after the load can
        // tell a view that was set from one left alone.
        ed.m_nViewX = 12;
        ed.m_nViewY = 0;
        ASSERT_NO_FATAL_FAILURE(OpenFileMenu(run));
        host::ui::ClearAskedDialogs();
        run.Script().AnswerFile(path);
        ASSERT_NO_FATAL_FAILURE(Choose(run, kRowLoad));
        const auto opens = Asked(AskedDialog::Kind::OpenFile);
        ASSERT_EQ(opens.size(), 1u);
        // Unlike the save dialog's folder, this one has no backslash at its end.
        EXPECT_EQ(opens[0].folder, "user_data\\stg7");
        EXPECT_EQ(opens[0].defExt, "stg7k*;stg7_*");
        EXPECT_TRUE(model.IsLive());
        EXPECT_TRUE(EndsWith(g_szStagePath, "\\session.stg7k421")) << g_szStagePath;
        // The start (1, 13) of a 64 x 20 stage: view (0, 5), the parked cursor (1, 8).
        EXPECT_EQ(ed.m_nViewX, 0);
        EXPECT_EQ(ed.m_nViewY, 5);
        ASSERT_NO_FATAL_FAILURE(LeaveFileMenu(run));
        ASSERT_TRUE(edittest::EnterMap(run, EDITSTATE_CHARAS));
        // In the menus these fields held the menu position. Entering the map puts back the parked
        // one, which counts from the view's corner: 13 - 5 = 8.
        EXPECT_EQ(g_Cursor.nX, 1);
        EXPECT_EQ(g_Cursor.nY, 8);
    }
    {
        // The construction menu's play entry plays the saved stage.
        ShellRun run;
        // The same file as `path`, given relative to the game folder as the play entry receives
        // it.
        ASSERT_TRUE(playtest::StartPlay(run, dir_, "user_data\\stg7\\session.stg7k421"));
        EXPECT_EQ(g_StageHeader.m_nWidth, 64);
        EXPECT_EQ(g_StageHeader.m_nHeight, 20);
        EXPECT_EQ(g_StageHeader.m_nTime, 300);
        // Compared before the run reaches the play state, so this sees the stage as it was loaded.
        EXPECT_TRUE(SameCells(model.cells, g_StageCells));
        ASSERT_TRUE(playtest::RunToPlayState(run, PLAYSTATE_PLAY));
        EXPECT_EQ(g_bTestPlay, 0);
    }
}

// ---- failures ---------------------------------------------------------------

TEST_F(EditFileTest, ASaveThatCannotBeWrittenSaysSoAndKeepsTheStage) {
    ShellRun run;
    ASSERT_TRUE(edittest::StartEditor(run));
    // Marks cell (9, 5) of the new 32-wide stage, so a stage that was reset along the way would
    // differ from the snapshot.
    g_StageCells[5 * 32 + 9].m_Block = g_PartsTable[4].m_Block;
    const Snapshot live = Snapshot::Take();
    // A folder whose parent is a file cannot be written, not even by root.
    dir_.Write("blocked", "x");
    const std::string bad = (dir_.Path() / "blocked" / "x.stg7k421").string();
    ASSERT_NO_FATAL_FAILURE(OpenFileMenu(run));
    // The count is compared with an earlier one, so message boxes from the start of the program do
    // not matter.
    const size_t boxes = run.Host().MessageBoxes().size();
    run.Script().AnswerFile(bad);
    ASSERT_NO_FATAL_FAILURE(Choose(run, kRowSaveAs));
    EXPECT_GT(run.Host().MessageBoxes().size(), boxes) << "the writer reports the failure";
    EXPECT_EQ(g_szStagePath[0], 0) << "the path stays as it was";
    EXPECT_EQ(edittest::Editor().m_nSubState, 1);
    EXPECT_TRUE(live.IsLive());

    // The same with a path the stage already has: the quick save fails, no message of success.
    std::snprintf(g_szStagePath, sizeof g_szStagePath, "%s", host::text::Utf8ToCp932(bad).c_str());
    // Replacing byte by byte works on this text because a slash cannot be the second byte of a
    // two-byte character in code page 932.
    for (char* p = g_szStagePath; *p; ++p)
        if (*p == '/') *p = '\\';
    const std::string kept = g_szStagePath;
    const size_t boxes2 = run.Host().MessageBoxes().size();
    host::ui::ClearAskedDialogs();
    // The path already ends in the current extension, so row 1 writes straight to it and no answer
    // has to be scripted.
    ASSERT_NO_FATAL_FAILURE(Choose(run, kRowSave));
    EXPECT_EQ(FileDialogsAsked(), 0u);
    EXPECT_GT(run.Host().MessageBoxes().size(), boxes2);
    EXPECT_EQ(edittest::Editor().m_nSubState, 1) << "no saved message after a failed write";
    EXPECT_EQ(g_szStagePath, kept);
    EXPECT_TRUE(live.IsLive());
}

TEST_F(EditFileTest, AFailedOrCancelledLoadChangesNothing) {
    ShellRun run;
    ASSERT_TRUE(edittest::StartEditor(run));
    g_StageCells[5 * 32 + 9].m_Block = g_PartsTable[4].m_Block;
    // Taken with the edited cell in it, so losing unsaved work to a bad file would be noticed.
    const Snapshot live = Snapshot::Take();
    dir_.Write("user_data/stg7/bad.stg7k421", "not a stage");
    ASSERT_NO_FATAL_FAILURE(OpenFileMenu(run));
    EditScene& ed = edittest::Editor();
    // A successful load moves the view to the start. If 7 is still there afterwards, the load
    // stopped before that step.
    ed.m_nViewX = 7;
    run.Script().AnswerFile(StagePath("bad.stg7k421"));
    ASSERT_NO_FATAL_FAILURE(Choose(run, kRowLoad));
    EXPECT_TRUE(live.IsLive());
    EXPECT_EQ(g_szStagePath[0], 0);
    EXPECT_EQ(ed.m_nViewX, 7);
    EXPECT_EQ(ed.m_nSubState, 1);
    // Queued again for the second dialog. LoadStage is called directly this time because its
    // result cannot be seen through the menu.
    run.Script().AnswerFile(StagePath("bad.stg7k421"));
    EXPECT_EQ(ed.LoadStage(), 0) << "a failed load";
    // A cancelled dialog: nothing either, and counted as done.
    run.Script().CancelFile();
    // A cancel gives 1 although no stage was read, so a caller must not take 1 to mean that the
    // stage changed.
    EXPECT_EQ(ed.LoadStage(), 1);
    EXPECT_TRUE(live.IsLive());
}

// ---- the names the save dialog proposes --------------------------------------

TEST_F(EditFileTest, SaveRowsProposeNamesByTheStagesFile) {
    const std::string rel = playtest::WriteStage(dir_, "x", "[pen P]\nchara = 1\n[map]\n\n\n\n\n\n\n\n\n\n\n\n\n\n.P\n");
    // The relative path is needed just to confirm that the file was written; the rest of the test
    // uses the full path in `own`.
    ASSERT_FALSE(rel.empty());
    const std::string own = StagePath("x.stg7k421");
    ShellRun run;
    ASSERT_NO_FATAL_FAILURE(StartWithStage(run, own));
    ASSERT_TRUE(EndsWith(g_szStagePath, "\\x.stg7k421"));
    EditScene& ed = edittest::Editor();

    // Row 1 on its own file: written over without a dialog, the message shown.
    g_StageCells[2 * 32 + 2].m_Block = g_PartsTable[3].m_Block;
    // The stage is not edited again in this test, so this snapshot also gives the expected bytes
    // for the last save.
    const Snapshot live = Snapshot::Take();
    host::ui::ClearAskedDialogs();
    ASSERT_NO_FATAL_FAILURE(Choose(run, kRowSave));
    EXPECT_EQ(FileDialogsAsked(), 0u);
    EXPECT_EQ(ed.m_nSubState, 2);
    EXPECT_EQ(FileBytes(own), live.StageFileBytes(dir_.Path() / "model.stg7k421"));
    // Closes the saved message; Choose asserts sub-state 1 and would fail while it is open.
    ASSERT_TRUE(playtest::Press(run, 'Z'));

    // Row 2 on the same stage: the dialog with an empty name.
    run.Script().CancelFile();
    ASSERT_NO_FATAL_FAILURE(Choose(run, kRowSaveAs));
    // The quick save before this asked nothing, so the one dialog in the list is from row 2.
    auto saves = Asked(AskedDialog::Kind::SaveFile);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].name, "");
    EXPECT_EQ(ed.m_nSubState, 1);

    // An earlier edition's file and another version's: rows 1 and 2 as in the table.
    struct Case {
        const char* ext;
        int row;
        bool proposed;
    };
    // With stg7_300 both rows propose the name with the current extension. With stg7k400 row 1
    // does so, while row 2 opens with an empty name. In none of the four cases does row 1 write
    // over the old file without asking.
    const Case cases[] = {
        {"stg7_300", kRowSave, true}, {"stg7_300", kRowSaveAs, true},
        {"stg7k400", kRowSave, true}, {"stg7k400", kRowSaveAs, false},
    };
    // Cuts the 8 characters of "stg7k421" and keeps the dot, so a path ending in "\x.stg7k421"
    // becomes one ending in "\x." to which an extension can be added.
    const std::string base = std::string(g_szStagePath).substr(0, std::strlen(g_szStagePath) - 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ext << " row " << c.row);
        // No file with these extensions is written. The path text alone is changed, and that is
        // enough to choose the proposal.
        std::snprintf(g_szStagePath, sizeof g_szStagePath, "%s%s", base.c_str(), c.ext);
        host::ui::ClearAskedDialogs();
        run.Script().CancelFile();
        ASSERT_NO_FATAL_FAILURE(Choose(run, c.row));
        saves = Asked(AskedDialog::Kind::SaveFile);
        ASSERT_EQ(saves.size(), 1u);
        // The proposal is the whole path with the new extension, not the bare file name.
        EXPECT_EQ(saves[0].name, c.proposed ? base + "stg7k421" : "");
        EXPECT_EQ(ed.m_nSubState, 1);
        EXPECT_EQ(g_szStagePath, base + c.ext) << "a cancelled dialog changes nothing";
    }

    // Saving the earlier edition's stage under the proposed name takes that path.
    std::snprintf(g_szStagePath, sizeof g_szStagePath, "%sstg7_300", base.c_str());
    // The file from the earlier quick save holds the same stage. It is removed so that the bytes
    // read below must come from this save.
    std::filesystem::remove(own);
    run.Script().AnswerFile(own);
    ASSERT_NO_FATAL_FAILURE(Choose(run, kRowSave));
    EXPECT_EQ(g_szStagePath, base + "stg7k421");
    EXPECT_EQ(FileBytes(own), live.StageFileBytes(dir_.Path() / "model.stg7k421"));
    EXPECT_EQ(ed.m_nSubState, 1);
}

// ---- palettes -----------------------------------------------------------------

TEST_F(EditFileTest, APaletteSavesAndLoadsBackAndTheDefaultIsStoredRelative) {
    ShellRun run;
    ASSERT_TRUE(edittest::StartEditor(run));
    g_PartsTable[3].m_Block.m_nBlockNo = 9;
    g_PartsTable[4].m_Chara.m_nLife = 77;
    // Together with the two lines above, this changes a block, a character and a name, so the save
    // and the load are tried on different parts of the palette.
    std::snprintf(g_szCharaNames[4], sizeof g_szCharaNames[4], "mine");
    const Snapshot saved = Snapshot::Take();
    const std::string mine = PalettePath("mine.plt7k");

    ASSERT_NO_FATAL_FAILURE(OpenFileMenu(run));
    host::ui::ClearAskedDialogs();
    run.Script().AnswerFile(mine);
    ASSERT_NO_FATAL_FAILURE(Choose(run, kRowSavePalette));
    auto saves = Asked(AskedDialog::Kind::SaveFile);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].folder, "user_data\\plt7");
    EXPECT_EQ(saves[0].defExt, "plt7k");
    EXPECT_EQ(saves[0].filter, std::string("PaletteFile ( *.plt7k )\0*.plt7k", 31));
    EXPECT_TRUE(EndsWith(g_szPalettePath, "\\mine.plt7k")) << g_szPalettePath;
    stage::ByteWriter w;
    // Builds the expected file in memory from the snapshot; no scratch file is needed as it is for
    // stages.
    BuildPaletteFile(w, saved.pens, saved.blockNames, saved.charaNames, saved.itemNames);
    EXPECT_EQ(FileBytes(mine), w.Data());

    // Changed pens come back as saved; the map keeps its cells.
    g_StageCells[2 * 32 + 2].m_Block = g_PartsTable[3].m_Block;
    // Copied after a map edit, to show that loading a palette replaces the pens without restoring
    // or repainting the map.
    const std::vector<StageCell> cells = g_StageCells;
    g_PartsTable[3].m_Block.m_nBlockNo = 1;
    g_PartsTable[4].m_Chara.m_nLife = 1;
    g_szCharaNames[4][0] = 0;
    // Emptied so that the path check after the load shows the load setting it, not a value left by
    // the save.
    g_szPalettePath[0] = 0;
    run.Script().AnswerFile(mine);
    ASSERT_NO_FATAL_FAILURE(Choose(run, kRowLoadPalette));
    EXPECT_TRUE(SameCells(saved.pens, g_PartsTable));
    EXPECT_TRUE(SameNames(saved.charaNames, g_szCharaNames));
    EXPECT_TRUE(SameCells(cells, g_StageCells));
    EXPECT_TRUE(EndsWith(g_szPalettePath, "\\mine.plt7k"));

    // A missing palette: the loader says so, the pens stay.
    g_PartsTable[3].m_Block.m_nBlockNo = 2;
    // Pen 3 now has block number 2 while mine.plt7k holds 9. If that file were loaded later by
    // mistake, the comparison with this snapshot would fail.
    const Snapshot before = Snapshot::Take();
    const std::string path = g_szPalettePath;
    run.Script().AnswerFile(PalettePath("bad.plt7k"));
    // The file is present but holds just three bytes, so it is the content that is refused.
    // Writing it after the answer was queued is early enough, since the dialog opens in Choose.
    dir_.Write("user_data/plt7/bad.plt7k", "bad");
    ASSERT_NO_FATAL_FAILURE(Choose(run, kRowLoadPalette));
    EXPECT_TRUE(before.IsLive());
    EXPECT_EQ(g_szPalettePath, path);

    // The default palette: stored relative to the current folder and written.
    host::ui::ClearAskedDialogs();
    run.Script().AnswerFile(mine);
    ASSERT_NO_FATAL_FAILURE(Choose(run, kRowDefaultPalette));
    auto opens = Asked(AskedDialog::Kind::OpenFile);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].title, Cp932("デフォルトパレットの選択"));
    // The dialog was answered with a full path; what is kept starts with ".\" and uses
    // backslashes.
    EXPECT_STREQ(g_EditConfig.m_szDefaultPalette, ".\\user_data\\plt7\\mine.plt7k");
    EditConfig cfg{};
    char version[4] = {};
    std::string err;
    // Reads the file into a fresh structure, so this checks what was written and not the value in
    // g_EditConfig.
    ASSERT_EQ(ReadEditConfigQuiet(&cfg, EDIT_CONFIG_PATH, version, err), 1) << err;
    EXPECT_STREQ(cfg.m_szDefaultPalette, ".\\user_data\\plt7\\mine.plt7k");
    EXPECT_TRUE(before.IsLive()) << "the palette in use is not changed";

    // The toolbar's save-as button asks for a new name too.
    ASSERT_NO_FATAL_FAILURE(LeaveFileMenu(run));
    ASSERT_TRUE(edittest::EnterMap(run, EDITSTATE_BLOCKS));
    host::ui::ClearAskedDialogs();
    run.Script().AnswerFile(PalettePath("other.plt7k"));
    g_sounds.clear();
    ASSERT_TRUE(Click(run, kSavePaletteAsButton));
    EXPECT_EQ(g_sounds, std::vector<int>{SOUND_DECIDE});
    saves = Asked(AskedDialog::Kind::SaveFile);
    ASSERT_EQ(saves.size(), 1u);
    // The name is empty even though a palette path is already set, so this button does not propose
    // the current file.
    EXPECT_EQ(saves[0].name, "");
    // The live pens still equal `before`, so the expected bytes are built from it, in place, with
    // a writer of their own.
    EXPECT_EQ(FileBytes(PalettePath("other.plt7k")), [&] {
        stage::ByteWriter w2;
        BuildPaletteFile(w2, before.pens, before.blockNames, before.charaNames, before.itemNames);
        return w2.Data();
    }());
    EXPECT_TRUE(EndsWith(g_szPalettePath, "\\other.plt7k"));
}

// ---- a new stage ----------------------------------------------------------------

TEST_F(EditFileTest, ANewStageAfterAWideOneBringsTheViewBackIntoIt) {
    ShellRun run;
    ASSERT_TRUE(edittest::StartEditor(run));
    // The size goes through the model's functions so that the header and the cells change
    // together. Setting the header alone would leave it out of step with the map.
    ASSERT_EQ(SetStageWidth(&g_StageHeader, &g_StageCells, 128, &g_StageCellsUndo), 1);
    ASSERT_EQ(SetStageHeight(&g_StageHeader, &g_StageCells, 40, &g_StageCellsUndo), 1);
    std::snprintf(g_szStagePath, sizeof g_szStagePath, "somewhere.stg7k421");
    EditScene& ed = edittest::Editor();
    // View (100, 25) and parked cursor (15, 12) together mean cell (115, 37). That lies inside 128
    // x 40 but far outside the 32 x 15 stage to come, so keeping either value would show.
    ed.m_nViewX = 100;
    ed.m_nViewY = 25;
    g_Cursor.nSaveX = 15;
    g_Cursor.nSaveY = 12;
    ASSERT_NO_FATAL_FAILURE(OpenFileMenu(run));

    // "Back" on the question keeps everything; cancel too.
    ASSERT_NO_FATAL_FAILURE(Choose(run, kRowNew));
    ASSERT_EQ(ed.m_nSubState, 3);
    // The question opens on row 1, "back", so a single decide press discards nothing.
    EXPECT_EQ(g_Cursor.nY, 1);
    ASSERT_TRUE(playtest::Press(run, 'Z'));
    EXPECT_EQ(ed.m_nSubState, 1);
    EXPECT_EQ(g_Cursor.nY, 0);
    EXPECT_EQ(g_StageHeader.m_nWidth, 128);
    // The cursor came back to row 0, the new-stage row, so decide opens the question again without
    // moving.
    ASSERT_TRUE(playtest::Press(run, 'Z'));
    ASSERT_EQ(ed.m_nSubState, 3);
    ASSERT_TRUE(playtest::Press(run, 'X'));
    EXPECT_EQ(ed.m_nSubState, 1);
    EXPECT_EQ(g_StageHeader.m_nWidth, 128);

    ASSERT_TRUE(playtest::Press(run, 'Z'));
    ASSERT_EQ(ed.m_nSubState, 3);
    // Row 0 of the question is the one that makes the new stage, and it has to be reached on
    // purpose.
    ASSERT_TRUE(playtest::Press(run, VK_UP));
    ASSERT_EQ(g_Cursor.nY, 0);
    ASSERT_TRUE(playtest::Press(run, 'Z'));
    EXPECT_EQ(ed.m_nSubState, 1);
    EXPECT_EQ(g_StageHeader.m_nWidth, 32);
    EXPECT_EQ(g_StageHeader.m_nHeight, 15);
    // The path is emptied along with the map; otherwise the next quick save would write the new
    // stage over the old file.
    EXPECT_EQ(g_szStagePath[0], 0);
    EXPECT_EQ(ed.m_nViewX, 0);
    EXPECT_EQ(ed.m_nViewY, 0);
    ASSERT_NO_FATAL_FAILURE(LeaveFileMenu(run));
    ASSERT_TRUE(edittest::EnterMap(run, EDITSTATE_BLOCKS));
    EXPECT_EQ(g_Cursor.nX, 1) << "the map cursor on the new stage's start";
    // With the view at (0, 0), the cursor position and the stage cell are the same numbers, (1,
    // 13).
    EXPECT_EQ(g_Cursor.nY, 13);
    EXPECT_TRUE(ed.IsInStage(g_Cursor.nX, g_Cursor.nY));
    // Runs the map page a little longer with the smaller stage, so that an update that cannot cope
    // with it has a chance to fail here.
    ASSERT_TRUE(run.RunFrames(2));
}

// ---- the music choice -------------------------------------------------------------

TEST_F(EditFileTest, TheMusicChoiceStoresTheRelativePath) {
    ShellRun run;
    ASSERT_TRUE(edittest::StartEditor(run));
    std::filesystem::create_directories(dir_.Path() / "midi");
    // The file holds just the tag that opens a MIDI file. The test is about the stored path, not
    // about playing it.
    dir_.Write("midi/song.mid", "MThd");
    host::ui::ClearAskedDialogs();
    run.Script().AnswerFile((dir_.Path() / "midi" / "song.mid").string());
    SelectMidiFile();
    auto opens = Asked(AskedDialog::Kind::OpenFile);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].folder, "midi");
    EXPECT_EQ(opens[0].defExt, "mid");
    // The full path from the dialog is stored relative to the current folder, as the default
    // palette is.
    EXPECT_STREQ(g_StageHeader.m_szMidi, ".\\midi\\song.mid");
    // A cancelled dialog leaves it.
    run.Script().CancelFile();
    SelectMidiFile();
    // The second call opens its own dialog, and its cancel must neither empty nor rewrite the
    // stored path.
    EXPECT_STREQ(g_StageHeader.m_szMidi, ".\\midi\\song.mid");
}

} // namespace
