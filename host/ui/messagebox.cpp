/*
 * Turns a text, caption and Win32-style type word into a dialog layout and runs it to an answer.
 * MessageBoxDef does all the measuring and placing; MessageBoxProc then maps clicks, closing and a
 * run without input to a button id. Inside a game window the box runs through RunDialog. Without
 * one, OwnWindowSource stands between the loop and the host, shifting coordinates by the box's
 * frame and showing only the pixels inside it. There the window must be made after the frame is
 * known and destroyed after the loop ends.
 */
#include "host/ui/messagebox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/core/winconst.h"

namespace host::ui {

namespace {

constexpr uint32_t kTypeMask = 0x0000000F;
constexpr uint32_t kIconMask = 0x000000F0;
constexpr uint32_t kDefMask = 0x00000F00;
constexpr uint32_t kDefButton2 = 0x00000100;
constexpr uint32_t kDefButton3 = 0x00000200;
constexpr int kMaxTextW = 540;
constexpr int kButtonW = 88, kButtonH = 26, kGap = 10, kMargin = 16;

// Breaks lines that are wider than the box can be, between characters.
std::vector<std::string> Wrap(std::string_view text, int size) {
    std::vector<std::string> out;
    for (const auto& line : SplitLines(text)) {
        std::string cur;
        for (auto ch : SplitUtf8(line)) {
            std::string next = cur + std::string(ch);
            // The check for an empty line lets one character wider than kMaxTextW stand alone on
            // its line; without it an empty line would be pushed ahead of it.
            if (!cur.empty() && Face().Width(next, size) > kMaxTextW) {
                out.push_back(cur);
                cur = std::string(ch);
            } else {
                cur = next;
            }
        }
        // Pushed even when empty, so blank lines in the text keep their height in the box.
        out.push_back(cur);
    }
    return out;
}

// What closing the box answers. A yes/no box has no cancel button, so closing it counts as no; a
// box with only OK gives IDOK.
int CloseResult(uint32_t type) {
    switch (type & kTypeMask) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
    }
}

// The answer of a box nobody answers: its default button (the first unless
// the type names another), as Enter would give.
int DefaultButton(const DialogDef& d) {
    for (const auto& c : d.controls)
        if (c.kind == ControlKind::Button && c.defButton) return c.id;
    return IDOK;
}

// Closing and running out of input are kept apart: a yes/no/cancel box with its first button as
// default ends with IDCANCEL when closed, but with IDYES when RunWindow calls OnDefault.
class MessageBoxProc : public DialogProcedure {
public:
    MessageBoxProc(uint32_t type, const DialogDef& d) : close_(CloseResult(type)), default_(DefaultButton(d)) {}
    void OnCommand(DialogWindow& w, int id, int code) override {
        if (code == kClicked) w.End(id);
    }
    void OnClose(DialogWindow& w) override { w.End(close_); }
    void OnDefault(DialogWindow& w) override { w.End(default_); }

private:
    int close_, default_;
};

// A box in a window of its own, exactly its size: the box is laid out on
// the usual picture, and its frame is what the window shows. Mouse
// positions come in window pixels and go to the box in picture pixels.
class OwnWindowSource : public HostEventSource {
public:
    // The frame is copied once and sizes the pixel buffer, so the box must keep its place and size
    // while this source is in use. The box is held by reference and must outlive it.
    explicit OwnWindowSource(const DialogWindow& box)
        : box_(box), frame_(box.Frame()), px_(static_cast<size_t>(frame_.w) * frame_.h) {}
    bool Poll(Message& m) override {
        if (!HostEventSource::Poll(m)) return false;
        // The range covers moves and the left, right and middle buttons. The wheel lies outside it
        // and needs no shift, since DeliverMessage reads only its wParam.
        if (m.msg >= WM_MOUSEMOVE && m.msg <= WM_MBUTTONUP) {
            // With the frame at x = 200, window pixel 10 becomes picture pixel 210. Going through
            // int16_t keeps positions left of or above the window negative.
            int x = static_cast<int16_t>(m.lParam & 0xFFFF) + frame_.x;
            int y = static_cast<int16_t>((m.lParam >> 16) & 0xFFFF) + frame_.y;
            // Each half is cut to 16 bits before packing, so a negative x does not spill its sign
            // bits into y.
            m.lParam = static_cast<int64_t>(static_cast<uint16_t>(x) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
        }
        return true;
    }
    void Present(const Canvas& c) override {
        // RunWindow presents the bare background once more after its loop; that last picture must
        // not replace the box.
        if (box_.Ended()) return;  // answered: it stays as it was until its window goes
        for (int y = 0; y < frame_.h; ++y)
            for (int x = 0; x < frame_.w; ++x) px_[static_cast<size_t>(y) * frame_.w + x] = c.At(frame_.x + x, frame_.y + y);
        host::Get().PresentFrame(px_.data(), frame_.w, frame_.h);
    }
    std::vector<uint32_t> Background() override { return {}; }
    void TextInput(bool on, const Rect& caret) override {
        // The reverse of the mouse shift: the caret comes in picture pixels and the host wants
        // window pixels.
        HostEventSource::TextInput(on, {caret.x - frame_.x, caret.y - frame_.y, caret.w, caret.h});
    }
    // The window is the box's own: its messages are not the game's, and
    // closing it only answers the box.
    void Forward(const Message&) override {}
    void Repost(const Message& m) override {
        // DeliverMessage also reposts WM_QUIT and WM_DESTROY, and those still have to reach the
        // queue.
        if (m.msg != WM_CLOSE) HostEventSource::Repost(m);
    }

private:
    const DialogWindow& box_;
    Rect frame_;
    std::vector<uint32_t> px_;
};

} // namespace

DialogDef MessageBoxDef(std::string_view text, std::string_view caption, uint32_t type) {
    DialogDef d;
    d.caption = caption;
    const int ts = d.textSize;
    std::vector<std::pair<int, const char*>> buttons;
    switch (type & kTypeMask) {
    case MB_OKCANCEL:
        buttons = {{IDOK, "OK"}, {IDCANCEL, "キャンセル"}};
        d.cancelId = IDCANCEL;
        break;
    case MB_YESNO:
        // cancelId keeps DialogDef's own default here, as no button of this type cancels.
        buttons = {{IDYES, "はい(Y)"}, {IDNO, "いいえ(N)"}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{IDYES, "はい(Y)"}, {IDNO, "いいえ(N)"}, {IDCANCEL, "キャンセル"}};
        d.cancelId = IDCANCEL;
        break;
    // Types without a case of their own also end up here and get a single OK button.
    default:
        buttons = {{IDOK, "OK"}};
        d.cancelId = IDOK;
        break;
    }
    const char* icon = nullptr;
    switch (type & kIconMask) {
    case MB_ICONHAND: icon = "stop"; break;
    case MB_ICONQUESTION: icon = "question"; break;
    case MB_ICONEXCLAMATION: icon = "warning"; break;
    case MB_ICONINFORMATION: icon = "info"; break;
    default: break;
    }
    auto lines = Wrap(text, ts);
    int textW = 0;
    for (const auto& l : lines) textW = std::max(textW, Face().Width(l, ts));
    int textH = static_cast<int>(lines.size()) * ts;
    // Text starts at 16 without an icon, or at 16 + 32 + 14 = 62 beside one.
    int textX = kMargin + (icon ? 32 + 14 : 0);
    int bodyH = std::max(textH, icon ? 32 : 0);
    int n = static_cast<int>(buttons.size());
    int buttonsW = n * kButtonW + (n - 1) * kGap;
    int captionW = Face().Width(caption, ts) + 16;
    // The widest part decides. A 50-pixel text without icon needs 82 and a lone OK button 88 + 32
    // = 120, so with a short caption the minimum of 160 wins.
    d.width = std::max({textX + textW + kMargin, buttonsW + 2 * kMargin, captionW, 160});
    // The caption is not wrapped as the text is, so a long one has to be stopped here.
    d.width = std::min(d.width, kScreenW - 8);
    // A body 32 pixels high gives 16 + 32 + 18 + 26 + 12 = 104.
    d.height = kMargin + bodyH + 18 + kButtonH + 12;
    if (icon) {
        ControlDef c;
        c.kind = ControlKind::Icon;
        c.id = -1;
        c.rect = {kMargin, kMargin, 32, 32};
        c.text = icon;
        d.controls.push_back(c);
    }
    ControlDef label;
    label.id = -2;
    label.kind = ControlKind::Label;
    // Text lower than the icon is centred beside it: 16 pixels of text against 32 start 8 lower.
    label.rect = {textX, kMargin + (bodyH - textH) / 2, textW, textH};
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
    label.text = joined;
    d.controls.push_back(label);
    int def = 0;
    // A default that names a button the type lacks falls back to the first, as with kDefButton3 on
    // a yes/no box.
    if ((type & kDefMask) == kDefButton2 && n >= 2) def = 1;
    if ((type & kDefMask) == kDefButton3 && n >= 3) def = 2;
    // The default button comes first in the list so that it starts with the focus.
    int bx = (d.width - buttonsW) / 2, by = d.height - 12 - kButtonH;
    std::vector<ControlDef> bs;
    for (int i = 0; i < n; ++i) {
        ControlDef b;
        b.id = buttons[i].first;
        b.kind = ControlKind::Button;
        b.text = buttons[i].second;
        b.rect = {bx + i * (kButtonW + kGap), by, kButtonW, kButtonH};
        b.defButton = i == def;
        if (b.id == IDYES) b.accel = 'Y';
        if (b.id == IDNO) b.accel = 'N';
        bs.push_back(b);
    }
    // The rectangles are already set, so only the list order turns and the buttons stay in place
    // on screen. With def = 1, yes/no/cancel is listed as no, cancel, yes.
    std::rotate(bs.begin(), bs.begin() + def, bs.end());
    for (auto& b : bs) d.controls.push_back(b);
    return d;
}

int ShowMessageBox(std::string_view text, std::string_view caption, uint32_t type, EventSource* src) {
    DialogDef d = MessageBoxDef(text, caption, type);
    MessageBoxProc proc(type, d);
    return RunDialog(d, proc, src);
}

bool ShowMessageBoxInOwnWindow(std::string_view text, std::string_view caption, uint32_t type, int& result) {
    // Tested before anything is made, so a false return leaves no window behind and result
    // untouched.
    if (!FaceDrawsText()) return false;
    DialogDef d = MessageBoxDef(text, caption, type);
    MessageBoxProc proc(type, d);
    DialogWindow w(d, proc);
    // The window is made exactly as large as the frame, so the layout has to exist first.
    Rect f = w.Frame();
    if (!host::Get().CreateMainWindow(std::string(caption), false, f.w, f.h)) return false;
    OwnWindowSource src(w);
    // RunWindow expects a dialog that has been started; unlike RunDialog it does not do so itself.
    w.Start();
    result = RunWindow(w, &src);
    host::Get().DestroyMainWindow();
    return true;
}

} // namespace host::ui
