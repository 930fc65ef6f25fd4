// The editor scene through the real program loop: start-up from the
// construction menu, the main menu and the way onto the map screen.
#include <gtest/gtest.h>

#include "tests/edit/edit_fixture.h"

namespace {

class EditSceneTest : public ::testing::Test {
protected:
    void SetUp() override { dir_.SetIni(0, 1, 0, 2); }
    GameFolder dir_;
};

TEST_F(EditSceneTest, TheEditEntryOpensTheMainMenuAndAKindOpensTheMap) {
    ShellRun run;
    ASSERT_TRUE(edittest::StartEditor(run));
    EXPECT_EQ(g_StageHeader.m_nWidth, 32);
    ASSERT_TRUE(edittest::EnterMap(run, EDITSTATE_CHARAS));
    EXPECT_EQ(edittest::Editor().m_nTool, EDITTOOL_BRUSH);
}

} // namespace
