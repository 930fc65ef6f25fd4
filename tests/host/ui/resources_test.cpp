/*
 * Checks the dialog templates and the window icon as plain data. Each template is fetched by
 * number and compared with a hand-written list of control ids, then converted to the definition
 * the dialog code works with so that its size can be held against a 640 by 480 picture. The icon
 * is probed at four chosen pixels.
 */
#include <gtest/gtest.h>

#include <set>

#include "resources/dialogs.h"
#include "resources/icon.h"

using host::ui::ControlKind;

TEST(UiResources, DialogTemplatesHoldTheirControls) {
    struct Want {
        int dialog;
        std::set<int> ids;
        int cancel;
    } wants[] = {
        {2000, {2002, 2003, 2005, 2006, 2007}, 2003},
        {111, {1001, 1002, 1003, 1004}, 1003},
        {112, {1002, 1003, 1004, 1005, 1006}, 1003},
    };
    for (const auto& w : wants) {
        const resources::DlgTemplate* t = resources::FindDialog(w.dialog);
        ASSERT_NE(t, nullptr) << w.dialog;
        std::set<int> ids;
        int defaults = 0;
        for (const auto& it : t->items) {
            ids.insert(it.id);
            // The flag counts as 0 or 1, so the sum after the loop is the number of default
            // buttons, which has to be exactly one.
            defaults += it.defButton;
            // Every control lies inside its dialog.
            EXPECT_LE(it.x + it.w, t->w) << it.id;
            EXPECT_LE(it.y + it.h, t->h) << it.id;
        }
        EXPECT_EQ(ids, w.ids);
        EXPECT_EQ(defaults, 1);
        EXPECT_EQ(t->cancelId, w.cancel);
        host::ui::DialogDef d = resources::ToDialogDef(*t);
        // Six pixels must be left over on each axis, so a dialog may be at most 634 wide and 474
        // high.
        EXPECT_LE(d.width + 6, 640);
        EXPECT_LE(d.height + 6, 480);
    }
    EXPECT_EQ(resources::FindDialog(999), nullptr);
    const auto* msg = resources::FindDialog(112);
    EXPECT_EQ(msg->items[1].kind, ControlKind::EditMulti);
}

TEST(UiResources, WindowIconIsOpaqueInsideAndClearAtTheCorners) {
    const auto& ic = resources::WindowIcon();
    ASSERT_EQ(ic.size(), 32u * 32u);
    EXPECT_EQ(ic[0] >> 24, 0u);
    EXPECT_EQ(ic[31] >> 24, 0u);
    // Pixels are stored row by row, so 16 * 32 + 16 = 528 is column 16 of row 16; the top byte is
    // the alpha.
    EXPECT_EQ(ic[16 * 32 + 16] >> 24, 0xFFu);
    EXPECT_EQ(ic[25 * 32 + 16] >> 24, 0xFFu);
}
