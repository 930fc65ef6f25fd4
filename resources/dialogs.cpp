/*
 * Keeps the layouts of three dialogs in a table and turns a chosen one into the pixel definition
 * the dialog code takes. A caller looks a template up by id, checks for null and passes it on for
 * conversion. The table is built on the first lookup and is not changed afterwards.
 */
#include "resources/dialogs.h"

namespace resources {

using K = host::ui::ControlKind;

namespace {

const std::vector<DlgTemplate>& Templates() {
    // Being static, the table outlives the call, so the pointers FindDialog gives out stay valid
    // while the program runs. The three flags ending each control row are tabStop, group and
    // defButton, in that order.
    static const std::vector<DlgTemplate> t = {
        {IDD_LAUNCH, 180, 92, IDC_LAUNCH_ABORT,
         {
             {IDC_LAUNCH_D3D, K::Radio, 24, 12, 110, 10, "Direct3D", true, true, false},
             {IDC_LAUNCH_DDRAW, K::Radio, 24, 26, 110, 10, "DirectDraw", true, false, false},
             {IDC_LAUNCH_NODIALOG, K::CheckBox, 24, 46, 150, 10, "次回からこのダイアログを表示しない", true, true, false},
             {IDC_LAUNCH_START, K::Button, 28, 68, 56, 14, "開始", true, true, true},
             {IDC_LAUNCH_ABORT, K::Button, 96, 68, 56, 14, "中止", true, false, false},
         }},
        {IDD_NAME, 139, 93, IDC_CANCEL,
         {
             {IDC_LABEL, K::Label, 31, 17, 68, 8, "名前入力（15文字まで）", false, false, false},
             {IDC_EDIT_NAME, K::Edit, 38, 34, 53, 14, "", true, false, false},
             {IDC_OK, K::Button, 15, 59, 50, 14, "OK", true, false, true},
             {IDC_CANCEL, K::Button, 73, 59, 50, 14, "ｷｬﾝｾﾙ", true, false, false},
         }},
        {IDD_MESSAGE, 259, 221, IDC_CANCEL,
         {
             {IDC_LABEL, K::Label, 18, 13, 125, 34,
              "メッセージ入力\n\n・1行40字まで\n・未入力ならアイテム画像が表示されます", false, false, false},
             {IDC_EDIT_MESSAGE, K::EditMulti, 18, 55, 222, 105, "", true, false, false},
             {IDC_PAUSE, K::CheckBox, 103, 169, 56, 10, "一時停止する", true, false, false},
             {IDC_OK, K::Button, 76, 189, 50, 14, "OK", true, false, true},
             {IDC_CANCEL, K::Button, 134, 189, 50, 14, "ｷｬﾝｾﾙ", true, false, false},
         }},
    };
    return t;
}

} // namespace

const DlgTemplate* FindDialog(int id) {
    for (const auto& t : Templates())
        if (t.id == id) return &t;
    return nullptr;
}

host::ui::DialogDef ToDialogDef(const DlgTemplate& t) {
    host::ui::DialogDef d;
    // Sizes and positions are all scaled by the same factor: the launch dialog's 180 x 92 units
    // become 360 x 184 pixels.
    d.width = t.w * kUnitPx;
    d.height = t.h * kUnitPx;
    d.cancelId = t.cancelId;
    for (const auto& it : t.items) {
        host::ui::ControlDef c;
        c.id = it.id;
        c.kind = it.kind;
        // The Direct3D radio at 24, 12 with size 110 x 10 becomes 48, 24 with size 220 x 20.
        c.rect = {it.x * kUnitPx, it.y * kUnitPx, it.w * kUnitPx, it.h * kUnitPx};
        c.text = it.text;
        c.tabStop = it.tabStop;
        c.group = it.group;
        c.defButton = it.defButton;
        d.controls.push_back(c);
    }
    return d;
}

} // namespace resources
