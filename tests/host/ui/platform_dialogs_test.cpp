// The game's own dialog calls over the in-window dialogs: the path the
// file dialog answers is one the path functions make relative again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/core/headless.h"
#include "host/text/cp932.h"
#include "host/ui/provider.h"
#include "platform/util/filedialog.h"
#include "platform/util/pathutil.h"
#include "ui_test_util.h"

namespace fs = std::filesystem;

// Calls OpenFileDialog and SaveFileDialog with a temporary folder as the game folder. It has to be
// the current folder, because the requests name their folders relative to it and the opened path
// is made relative to it again.
class UiPlatformDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ui_platform_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        old_ = fs::current_path();
        fs::current_path(root_);
        fs::create_directories("user_data/stg7/sub");
        std::ofstream("user_data/stg7/sub/target.stg7k421") << "x";
        std::ofstream("user_data/stg7/a.stg7k421") << "x";
    }
    void TearDown() override {
        if (host::Installed()) host::Uninstall();
        fs::current_path(old_);
        fs::remove_all(root_);
    }
    void Start(host::headless::Script s) {
        host::Install(host::headless::CreateHeadless(std::move(s)));
        host::ui::InstallUiDialogs();
    }
    uitest::FaceScope face;
    fs::path root_, old_;
};

TEST_F(UiPlatformDialogs, OpenedFileComesBackRelativeToTheGameFolder) {
    host::headless::Script s;
    s.Type(2, "sub").Press(VK_RETURN, 3);
    s.Type(4, "target.stg7k421").Press(VK_RETURN, 5);
    Start(s);
    // The answer overwrites this with an absolute path, which GetRelativePath then shortens in the
    // same buffer.
    char buf[260] = "junk";
    std::string title = host::text::Utf8ToCp932("読み込むファイルの選択");
    // The filter goes in as a bare pointer, without a length. Two NULs mark its end, the written
    // one and the literal's own.
    ASSERT_EQ(OpenFileDialog(nullptr, buf, "user_data\\stg7\\", title.c_str(),
                             "StageFile ( *.stg7k* )\0*.stg7k*\0", "stg7k*"),
              1);
    ASSERT_TRUE(GetRelativePath(buf));
    EXPECT_STREQ(buf, ".\\user_data\\stg7\\sub\\target.stg7k421");
}

TEST_F(UiPlatformDialogs, SaveKeepsTheProposedNameAndAsksBeforeOverwriting) {
    host::headless::Script s;
    s.Press(VK_RETURN, 2);          // the proposed a.stg7k421 exists: asked
    s.Press(VK_RETURN, 4);          // "no"
    s.Press(VK_ESCAPE, 6);          // cancel the dialog
    Start(s);
    char buf[260] = "user_data\\stg7\\a.stg7k421";
    // 0 is the answer of a cancelled dialog. If "yes" were the default, the Return at frame 4
    // would have confirmed the name and ended the dialog before the Escape.
    EXPECT_EQ(SaveFileDialog(nullptr, buf, "user_data\\stg7\\", "t", "StageFile ( *.stg7k421 )\0*.stg7k421\0",
                             "stg7k421", 1),
              0);
    auto asked = host::ui::AskedDialogs();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].kind, host::ui::AskedDialog::Kind::SaveFile);
    // The log keeps the name as the caller passed it, relative and with backslashes, not as an
    // absolute path.
    EXPECT_EQ(asked[0].name, "user_data\\stg7\\a.stg7k421");
    std::ifstream in("user_data/stg7/a.stg7k421");
    std::string content;
    in >> content;
    // The file still has its first content, so asking about it neither emptied nor replaced it.
    EXPECT_EQ(content, "x");
}
