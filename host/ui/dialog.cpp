/*
 * Keeps the controls of one dialog, turns key, mouse, wheel and IME input into changes of their
 * state, and paints the result on a Canvas. Keys and text go to the control at focus_, presses to
 * the one found by HitTest, and what the program has to hear of goes through Command to the
 * DialogProcedure, which may finish the dialog with End. Both focus_ and pressed_ index controls_,
 * negative for none. Edit buffers hold CP932 and pass through Utf8() before they are measured or
 * drawn; other texts go to the face as they are.
 */
#include "host/ui/dialog.h"

#include <algorithm>

#include "host/core/host.h"
#include "host/core/winconst.h"
#include "host/text/cp932.h"

namespace host::ui {

namespace {

constexpr int kBorder = 3;
constexpr int kEditPad = 3;
constexpr int kScrollW = 16;
constexpr uint64_t kDoubleClickMs = 500;

// HitTest asks this too, so a disabled control can neither be given the focus nor be clicked.
bool Focusable(const Control& c) {
    switch (c.def.kind) {
    case ControlKind::Label:
    case ControlKind::Icon:
        return false;
    default:
        return c.enabled;
    }
}

bool IsEdit(const Control& c) {
    return c.def.kind == ControlKind::Edit || c.def.kind == ControlKind::EditMulti;
}

// The dark lines come after the light ones and so take the two corners they share, top right and
// bottom left.
void Raised(Canvas& cv, const Rect& r) {
    cv.HLine(r.x, r.y, r.w, color::kLight);
    cv.VLine(r.x, r.y, r.h, color::kLight);
    cv.HLine(r.x, r.Bottom() - 1, r.w, color::kDark);
    cv.VLine(r.Right() - 1, r.y, r.h, color::kDark);
    cv.HLine(r.x + 1, r.Bottom() - 2, r.w - 2, color::kShadow);
    cv.VLine(r.Right() - 2, r.y + 1, r.h - 2, color::kShadow);
}

void Sunken(Canvas& cv, const Rect& r) {
    cv.HLine(r.x, r.y, r.w, color::kShadow);
    cv.VLine(r.x, r.y, r.h, color::kShadow);
    cv.HLine(r.x + 1, r.y + 1, r.w - 2, color::kDark);
    cv.VLine(r.x + 1, r.y + 1, r.h - 2, color::kDark);
    cv.HLine(r.x, r.Bottom() - 1, r.w, color::kLight);
    cv.VLine(r.Right() - 1, r.y, r.h, color::kLight);
}

void Dotted(Canvas& cv, const Rect& r) {
    for (int x = r.x; x < r.Right(); x += 2) {
        cv.Plot(x, r.y, color::kText);
        cv.Plot(x, r.Bottom() - 1, color::kText);
    }
    for (int y = r.y; y < r.Bottom(); y += 2) {
        cv.Plot(r.x, y, color::kText);
        cv.Plot(r.Right() - 1, y, color::kText);
    }
}

void Disc(Canvas& cv, int cx, int cy, int r, uint32_t c) {
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r) cv.Plot(cx + x, cy + y, c);
}

std::string Utf8(std::string_view cp932) { return host::text::Cp932ToUtf8(cp932); }

} // namespace

void DialogProcedure::OnClose(DialogWindow& w) { w.End(0); }

void DialogProcedure::OnDefault(DialogWindow& w) { OnClose(w); }

// There is one more line than there are line feeds: "a\r\nb\n" gives "a", "b" and an empty line,
// and an empty text gives one empty line. A CR without LF stays in its line.
std::vector<std::string> SplitLines(std::string_view s) {
    std::vector<std::string> out;
    std::string cur;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        if (s[i] == '\n') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += s[i];
        }
    }
    out.push_back(cur);
    return out;
}

DialogWindow::DialogWindow(const DialogDef& def, DialogProcedure& proc) : def_(def), proc_(proc) {
    for (const auto& d : def_.controls) {
        Control c;
        c.def = d;
        if (IsEdit(c)) c.edit = std::make_unique<TextBuffer>(d.kind == ControlKind::EditMulti, d.limit);
        controls_.push_back(std::move(c));
    }
    // The first enabled tab stop gets the focus; a dialog without one leaves focus_ as it was.
    for (size_t i = 0; i < controls_.size(); ++i)
        if (Focusable(controls_[i]) && controls_[i].def.tabStop) {
            focus_ = static_cast<int>(i);
            break;
        }
}

// Ids have to be unique within a dialog: the first match wins, and DrawControl finds its rectangle
// by id through ControlRect.
int DialogWindow::IndexOf(int id) const {
    for (size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i].def.id == id) return static_cast<int>(i);
    return -1;
}

Control* DialogWindow::Find(int id) {
    int i = IndexOf(id);
    return i < 0 ? nullptr : &controls_[i];
}

const Control* DialogWindow::Find(int id) const {
    int i = IndexOf(id);
    return i < 0 ? nullptr : &controls_[i];
}

std::string DialogWindow::ItemText(int id) const {
    const Control* c = Find(id);
    if (!c) return {};
    return c->edit ? c->edit->Text() : c->def.text;
}

// A change made by the program sends no kEditChange; that comes only from EditKey and TextInput.
// The scroll is reset first so that it is worked out afresh for the new text.
void DialogWindow::SetItemText(int id, std::string_view text) {
    Control* c = Find(id);
    if (!c) return;
    if (c->edit) {
        c->edit->SetText(text);
        c->scrollX = 0;
        c->scrollLine = 0;
        ScrollEditToCaret(*c);
    } else {
        c->def.text = text;
    }
}

bool DialogWindow::IsChecked(int id) const {
    const Control* c = Find(id);
    return c && c->checked;
}

void DialogWindow::SetCheck(int id, bool on) {
    if (Control* c = Find(id)) c->checked = on;
}

void DialogWindow::CheckRadio(int id) {
    int i = IndexOf(id);
    if (i < 0 || controls_[i].def.kind != ControlKind::Radio) return;
    // A group starts at a radio with the group flag, or at the first radio after another kind of
    // control, and ends before the next such start. With radios at 3 to 6 and the flag on 3 and 5,
    // choosing 4 clears 3 and leaves 5 and 6 alone.
    int first = i;
    while (first > 0 && !controls_[first].def.group && controls_[first - 1].def.kind == ControlKind::Radio) --first;
    for (int k = first; k < static_cast<int>(controls_.size()) && controls_[k].def.kind == ControlKind::Radio; ++k) {
        if (k > first && controls_[k].def.group) break;
        controls_[k].checked = (k == i);
    }
}

void DialogWindow::SetFocus(int id) {
    int i = IndexOf(id);
    if (i >= 0 && Focusable(controls_[i])) FocusIndex(i);
}

// 0 means that nothing has the focus.
int DialogWindow::Focus() const { return focus_ < 0 ? 0 : controls_[focus_].def.id; }

void DialogWindow::SetEnabled(int id, bool on) {
    if (Control* c = Find(id)) c->enabled = on;
}

void DialogWindow::SetLimit(int id, size_t bytes) {
    Control* c = Find(id);
    if (c && c->edit) c->edit->SetLimit(bytes);
}

// Drops the old selection and scroll position. An index out of range leaves nothing chosen, and no
// kSelChange is sent.
void DialogWindow::SetListItems(int id, std::vector<ListEntry> items, int sel) {
    Control* c = Find(id);
    if (!c) return;
    c->items = std::move(items);
    c->top = 0;
    c->sel = -1;
    if (sel >= 0 && sel < static_cast<int>(c->items.size())) {
        c->sel = sel;
        int rows = ListRows(*c);
        // The chosen row becomes the last one shown: row 9 with 5 rows visible gives top 5.
        if (sel >= rows) c->top = sel - rows + 1;
    }
}

// The program's way to choose a row: it scrolls just far enough to show it and, unlike ListSelect,
// sends no command. An index out of range clears the selection and leaves the scroll alone.
void DialogWindow::SetListSel(int id, int sel) {
    Control* c = Find(id);
    if (!c) return;
    int n = static_cast<int>(c->items.size());
    c->sel = sel >= 0 && sel < n ? sel : -1;
    if (c->sel < 0) return;
    int rows = ListRows(*c);
    if (c->sel < c->top) c->top = c->sel;
    if (c->sel >= c->top + rows) c->top = c->sel - rows + 1;
}

int DialogWindow::ListSel(int id) const {
    const Control* c = Find(id);
    return c ? c->sel : -1;
}

const std::vector<ListEntry>* DialogWindow::ListItems(int id) const {
    const Control* c = Find(id);
    return c ? &c->items : nullptr;
}

// The first result stands and later calls change nothing. This only marks the dialog as ended, so
// a handler can go on using the window until it returns.
void DialogWindow::End(int result) {
    if (ended_) return;
    ended_ = true;
    result_ = result;
}

// The procedure may end the dialog, move the focus or refill lists during this call, so callers
// must not rely on earlier state afterwards.
void DialogWindow::Command(int id, int code) {
    if (!ended_) proc_.OnCommand(*this, id, code);
}

void DialogWindow::FocusIndex(int idx) {
    // Keeps a running composition when the same control is clicked again; going to another control
    // drops it, since preedit_ belongs to the focused edit.
    if (idx == focus_) return;
    focus_ = idx;
    preedit_.clear();
}

void DialogWindow::MoveFocus(int dir) {
    // Tab order: focusable tab stops; a radio group counts once, at its
    // checked button (or its first).
    std::vector<int> order;
    for (int i = 0; i < static_cast<int>(controls_.size()); ++i) {
        const Control& c = controls_[i];
        if (!Focusable(c) || !c.def.tabStop) continue;
        if (c.def.kind == ControlKind::Radio) {
            int first = i;
            while (first > 0 && !controls_[first].def.group && controls_[first - 1].def.kind == ControlKind::Radio) --first;
            int chosen = -1;
            for (int k = first; k < static_cast<int>(controls_.size()) && controls_[k].def.kind == ControlKind::Radio; ++k) {
                if (k > first && controls_[k].def.group) break;
                if (controls_[k].checked) chosen = k;
            }
            // A group with nothing checked is entered at its first button.
            if (chosen < 0) chosen = first;
            // Each button of the group comes by here, but only the chosen one is listed, and only
            // if it is itself an enabled tab stop.
            if (i != chosen) continue;
        }
        order.push_back(i);
    }
    if (order.empty()) return;
    auto it = std::find(order.begin(), order.end(), focus_);
    int pos = 0;
    if (it == order.end()) {
        // Focus on a control outside the order (an unchecked radio): find the neighbour.
        pos = dir > 0 ? 0 : static_cast<int>(order.size()) - 1;
        // With stops 0, 3 and 6 and the focus on 4, forward finds 6 and backward the stop before
        // it, 3. Going back from before the first stop gives -1, which wraps to the last.
        for (size_t k = 0; k < order.size(); ++k)
            if (order[k] > focus_) { pos = dir > 0 ? static_cast<int>(k) : static_cast<int>(k) - 1; break; }
        if (pos < 0) pos = static_cast<int>(order.size()) - 1;
    } else {
        int n = static_cast<int>(order.size());
        // The remainder of a negative number is negative in C++, so n is added before the second
        // one: from 0 back among 3 stops, -1 becomes 2.
        pos = ((static_cast<int>(it - order.begin()) + dir) % n + n) % n;
    }
    FocusIndex(order[pos]);
}

// The state changes before the command goes out, so the procedure already sees the new check mark.
// Accelerators, the space bar and MouseUp all end here; kinds not listed do nothing.
void DialogWindow::Activate(Control& c) {
    switch (c.def.kind) {
    case ControlKind::Button:
        Command(c.def.id);
        break;
    case ControlKind::CheckBox:
        c.checked = !c.checked;
        Command(c.def.id);
        break;
    case ControlKind::Radio:
        CheckRadio(c.def.id);
        Command(c.def.id);
        break;
    default:
        break;
    }
}

// Keys are offered in a fixed order: the procedure if nothing has the focus, accelerators, the
// dialog keys (Tab, Escape, Return), OnControlKey, and last the control's own handling. A step
// that takes the key ends the search.
void DialogWindow::KeyDown(int vk, uint32_t mods) {
    if (ended_) return;
    if (!preedit_.empty()) return;  // the IME owns the keys while composing
    if (focus_ < 0) {
        if (proc_.OnKeyDown(*this, vk)) return;
    }
    // Null when nothing has the focus. An edit needs its letters for typing, so accelerators are
    // tried only when f is not an edit.
    Control* f = focus_ >= 0 ? &controls_[focus_] : nullptr;
    // A letter with Ctrl or Alt is no accelerator.
    if ((!f || !IsEdit(*f)) && !(mods & (kModCtrl | kModAlt)))
        for (auto& c : controls_)
            if (c.def.accel && c.def.accel == vk && c.enabled) {
                Activate(c);
                return;
            }
    switch (vk) {
    case VK_TAB:
        MoveFocus((mods & kModShift) ? -1 : 1);
        return;
    case VK_ESCAPE:
        // A cancelId of 0 means Escape does nothing.
        if (def_.cancelId) Command(def_.cancelId);
        return;
    case VK_RETURN:
        // Leaves the switch so that the key reaches EditKey and starts a new line instead of
        // pressing the default button.
        if (f && f->def.kind == ControlKind::EditMulti) break;
        if (f && f->def.kind == ControlKind::Button) {
            Command(f->def.id);
            return;
        }
        if (f && f->def.kind == ControlKind::List) {
            // The same command as a double click on a row.
            Command(f->def.id, kActivate);
            return;
        }
        // From the remaining kinds, or with no focus, Return presses the first enabled default
        // button. Without one the key is still used up here.
        for (auto& c : controls_)
            if (c.def.kind == ControlKind::Button && c.def.defButton && c.enabled) {
                Command(c.def.id);
                return;
            }
        return;
    default:
        break;
    }
    if (!f) return;
    if (proc_.OnControlKey(*this, f->def.id, vk, mods)) return;
    // OnControlKey may have ended the dialog or moved the focus even when it did not take the key,
    // so the focused control is looked up again.
    if (ended_ || focus_ < 0) return;
    f = &controls_[focus_];
    if (IsEdit(*f)) {
        EditKey(*f, vk);
        return;
    }
    if (f->def.kind == ControlKind::List) {
        ListKey(*f, vk);
        return;
    }
    if (vk == VK_SPACE) {
        Activate(*f);
        return;
    }
    if (vk == VK_LEFT || vk == VK_UP || vk == VK_RIGHT || vk == VK_DOWN) {
        int dir = (vk == VK_LEFT || vk == VK_UP) ? -1 : 1;
        if (f->def.kind == ControlKind::Radio) {
            // Arrows move through the group and choose.
            int i = focus_;
            int first = i;
            while (first > 0 && !controls_[first].def.group && controls_[first - 1].def.kind == ControlKind::Radio) --first;
            int last = first;
            // Stops before a radio with the group flag, as that one begins the next group.
            while (last + 1 < static_cast<int>(controls_.size()) && controls_[last + 1].def.kind == ControlKind::Radio &&
                   !controls_[last + 1].def.group)
                ++last;
            int n = last - first + 1;
            // Wraps within the group: in a group from 3 to 5, going on from 5 gives 3 + (2 + 1) %
            // 3 = 3.
            int next = first + ((i - first + dir) % n + n) % n;
            // Focus and check mark are both in place before the command, so a handler reads the
            // new choice. A disabled radio is not skipped here.
            FocusIndex(next);
            CheckRadio(controls_[next].def.id);
            Command(controls_[next].def.id);
        } else {
            MoveFocus(dir);
        }
    }
}

void DialogWindow::EditKey(Control& c, int vk) {
    TextBuffer& t = *c.edit;
    // A copy to compare with at the end: caret moves, or a Backspace with nothing to remove, then
    // send no kEditChange.
    std::string before = t.Text();
    switch (vk) {
    case VK_LEFT: t.Left(); break;
    case VK_RIGHT: t.Right(); break;
    case VK_HOME: t.Home(); break;
    case VK_END: t.End(); break;
    case VK_BACK: t.Backspace(); break;
    case VK_DELETE: t.Delete(); break;
    case VK_RETURN: t.NewLine(); break;
    case VK_UP:
    case VK_DOWN: {
        if (!t.MultiLine()) break;
        auto lines = t.Lines();
        size_t li = t.LineOfCaret();
        if ((vk == VK_UP && li == 0) || (vk == VK_DOWN && li + 1 >= lines.size())) break;
        const std::string& s = t.Text();
        // Up and Down keep the caret's place in pixels, not in characters, since the face may be
        // proportional. This is the width of the text to the left of the caret.
        int x = Face().Width(Utf8(std::string_view(s).substr(lines[li].start, t.Caret() - lines[li].start)), def_.textSize);
        const TextLine& to = lines[vk == VK_UP ? li - 1 : li + 1];
        // Starts with the line's beginning, at distance x, and tries the boundary after each
        // character. A tie keeps the earlier one: for x = 20 and boundaries at 16 and 24 the caret
        // goes to 16.
        size_t best = to.start;
        int bestd = x;
        for (size_t p = to.start; p < to.start + to.len;) {
            // Steps by whole characters, so the caret cannot land inside a double-byte one.
            p += Cp932CharLen(s, p);
            int w = Face().Width(Utf8(std::string_view(s).substr(to.start, p - to.start)), def_.textSize);
            if (std::abs(w - x) < bestd) { bestd = std::abs(w - x); best = p; }
        }
        t.SetCaret(best);
        break;
    }
    default:
        break;
    }
    ScrollEditToCaret(c);
    if (t.Text() != before) Command(c.def.id, kEditChange);
}

// The user's way to choose a row, from ListKey and MouseDown. Any index may be passed: it is
// clamped to the list, so the key handling needs no range checks.
void DialogWindow::ListSelect(Control& c, int sel) {
    int n = static_cast<int>(c.items.size());
    // std::clamp needs its low bound not above the high one, which n - 1 = -1 would break.
    if (n == 0) return;
    sel = std::clamp(sel, 0, n - 1);
    int rows = std::max(1, ListRows(c));
    if (sel < c.top) c.top = sel;
    if (sel >= c.top + rows) c.top = sel - rows + 1;
    // Tested after the scrolling, so choosing the same row again brings it back into view if the
    // wheel had moved it away, without a second kSelChange.
    if (sel == c.sel) return;
    c.sel = sel;
    Command(c.def.id, kSelChange);
}

// The 4 is the sunken edge, two pixels at the top and two at the bottom. A list too low for a
// single row still counts one, which keeps the scroll arithmetic valid.
int DialogWindow::ListRows(const Control& c) const { return std::max(1, (c.def.rect.h - 4) / RowHeight()); }

void DialogWindow::ListKey(Control& c, int vk) {
    int rows = ListRows(c);
    switch (vk) {
    case VK_UP: ListSelect(c, c.sel < 0 ? 0 : c.sel - 1); break;
    // With nothing chosen sel is -1, so this starts at row 0.
    case VK_DOWN: ListSelect(c, c.sel + 1); break;
    case VK_HOME: ListSelect(c, 0); break;
    case VK_END: ListSelect(c, static_cast<int>(c.items.size()) - 1); break;
    // Paging goes one row less than is visible, so one row stays as a landmark: with 6 rows shown,
    // Page Down goes from row 2 to row 7.
    case VK_PRIOR: ListSelect(c, c.sel - (rows - 1)); break;
    case VK_NEXT: ListSelect(c, c.sel < 0 ? rows - 1 : c.sel + (rows - 1)); break;
    case VK_BACK: Command(c.def.id, kListBack); break;
    default: break;
    }
}

void DialogWindow::TextInput(std::string_view utf8) {
    if (ended_) return;
    // Committed text ends the composition it came from. This comes before the focus test, so
    // KeyDown accepts keys again even when no edit has the focus.
    preedit_.clear();
    if (focus_ < 0 || !IsEdit(controls_[focus_])) return;
    Control& c = controls_[focus_];
    std::string before = c.edit->Text();
    c.edit->Type(utf8);
    ScrollEditToCaret(c);
    // The buffer may end up unchanged, and then no command is sent.
    if (c.edit->Text() != before) Command(c.def.id, kEditChange);
}

void DialogWindow::Composition(std::string_view utf8, int caretChars) {
    if (focus_ < 0 || !IsEdit(controls_[focus_])) return;
    // Composing text is only shown, not put into the buffer; TextInput brings the final text. An
    // empty string ends the composition and lets KeyDown work again.
    preedit_ = utf8;
    preeditCaret_ = caretChars;
    ScrollEditToCaret(controls_[focus_]);
}

Rect DialogWindow::Frame() const {
    int cap = def_.caption.empty() ? 0 : def_.textSize + 6;
    int w = def_.width + 2 * kBorder, h = def_.height + cap + 2 * kBorder;
    // Centred on the screen: a 300 x 200 dialog with text size 12 and a caption is 306 x 224, at
    // (167, 128).
    return {(kScreenW - w) / 2, (kScreenH - h) / 2, w, h};
}

Rect DialogWindow::Client() const {
    Rect f = Frame();
    // Must match the caption height in Frame. In that example the client area starts at (170,
    // 149), below 3 pixels of border and 18 of caption.
    int cap = def_.caption.empty() ? 0 : def_.textSize + 6;
    return {f.x + kBorder, f.y + kBorder + cap, def_.width, def_.height};
}

Rect DialogWindow::ControlRect(int id) const {
    const Control* c = Find(id);
    if (!c) return {};
    Rect cl = Client();
    return {cl.x + c->def.rect.x, cl.y + c->def.rect.y, c->def.rect.w, c->def.rect.h};
}

int DialogWindow::HitTest(int x, int y) const {
    Rect cl = Client();
    // Goes backwards because Draw paints in ascending order: where controls overlap, the one
    // painted last gets the click. Labels, icons and disabled controls let it through to what lies
    // beneath.
    for (int i = static_cast<int>(controls_.size()) - 1; i >= 0; --i) {
        const Control& c = controls_[i];
        if (!Focusable(c)) continue;
        Rect r{cl.x + c.def.rect.x, cl.y + c.def.rect.y, c.def.rect.w, c.def.rect.h};
        if (r.Contains(x, y)) return i;
    }
    return -1;
}

// Finds the caret position for a point, undoing the padding and scrolling that DrawEdit applies;
// the two have to change together.
size_t DialogWindow::EditHit(Control& c, int x, int y) {
    TextBuffer& t = *c.edit;
    Rect r = ControlRect(c.def.id);
    auto lines = t.Lines();
    size_t li = 0;
    if (t.MultiLine()) {
        int row = (y - r.y - kEditPad) / def_.textSize + c.scrollLine;
        // A click below the last line counts for the last line, and one above the text for the
        // first.
        li = static_cast<size_t>(std::clamp(row, 0, static_cast<int>(lines.size()) - 1));
    }
    const std::string& s = t.Text();
    int px = x - r.x - kEditPad + c.scrollX;
    const TextLine& l = lines[li];
    size_t best = l.start;
    int prevW = 0;
    for (size_t p = l.start; p < l.start + l.len;) {
        size_t q = p + Cp932CharLen(s, p);
        int w = Face().Width(Utf8(std::string_view(s).substr(l.start, q - l.start)), def_.textSize);
        // The middle of a character decides the side: with boundaries at 8 and 16, a click at 11
        // is left of 12 and puts the caret at 8. Past the end of the line, best stays at its end.
        if (px < (prevW + w) / 2) break;
        best = q;
        prevW = w;
        p = q;
    }
    return best;
}

void DialogWindow::MouseDown(int x, int y, uint64_t nowMs) {
    if (ended_) return;
    int i = HitTest(x, y);
    if (i < 0) return;
    Control& c = controls_[i];
    // The focus moves on the press, before anything else, which also drops a composition in
    // another edit.
    FocusIndex(i);
    pressed_ = i;
    Rect r = ControlRect(c.def.id);
    switch (c.def.kind) {
    case ControlKind::Button:
    case ControlKind::Radio:
    case ControlKind::CheckBox:
        // Only marks the control; it acts in MouseUp, so the user can still slide off and let go
        // without effect.
        c.pressed = true;
        break;
    case ControlKind::Edit:
    case ControlKind::EditMulti:
        c.edit->SetCaret(EditHit(c, x, y));
        ScrollEditToCaret(c);
        break;
    case ControlKind::List: {
        int rows = ListRows(c);
        int n = static_cast<int>(c.items.size());
        // The bar exists only when there are more items than rows, the same test and place as in
        // DrawList. It also makes n - rows positive, so top stays between 0 and that value below.
        if (n > rows && x >= r.Right() - 2 - kScrollW) {
            // Scroll bar: arrows at the ends step a row, the track a page.
            int yy = y - r.y - 2, track = r.h - 4;
            if (yy < kScrollW) c.top = std::max(0, c.top - 1);
            else if (yy >= track - kScrollW) c.top = std::min(n - rows, c.top + 1);
            else if (yy < track / 2) c.top = std::max(0, c.top - rows);
            else c.top = std::min(n - rows, c.top + rows);
            break;
        }
        // The inverse of the row position in DrawList. Clicks under the last item fall out of
        // range and leave the selection alone.
        int row = c.top + (y - r.y - 2) / RowHeight();
        if (row < 0 || row >= n) break;
        // Both clicks must hit the same row of the same list, at most kDoubleClickMs apart.
        bool dbl = lastClickCtl_ == i && lastClickRow_ == row && nowMs - lastClickMs_ <= kDoubleClickMs;
        // Comes before kActivate, so the procedure finds the clicked row selected when it is asked
        // to open it.
        ListSelect(c, row);
        if (dbl) {
            // Forgets the pair, so a third quick click starts a new one instead of activating
            // again.
            lastClickCtl_ = -1;
            Command(c.def.id, kActivate);
        } else {
            lastClickCtl_ = i;
            lastClickRow_ = row;
            lastClickMs_ = nowMs;
        }
        break;
    }
    default:
        break;
    }
}

void DialogWindow::MouseUp(int x, int y) {
    if (pressed_ < 0) return;
    Control& c = controls_[pressed_];
    bool inside = HitTest(x, y) == pressed_;
    // Cleared before Activate, because the procedure runs inside that call and should find no
    // press under way.
    pressed_ = -1;
    // Edits and lists did their work in MouseDown and have nothing to release.
    if (!c.pressed) return;
    c.pressed = false;
    if (inside && !ended_) Activate(c);
}

void DialogWindow::MouseMove(int x, int y) {
    if (pressed_ < 0) return;
    Control& c = controls_[pressed_];
    // A held button pops up when the pointer leaves it and goes down again when it returns.
    if (c.def.kind == ControlKind::Button || c.def.kind == ControlKind::Radio || c.def.kind == ControlKind::CheckBox)
        c.pressed = HitTest(x, y) == pressed_;
}

// Scrolls the focused list, or else the first list of the dialog. A positive step goes towards the
// top, three rows at a time, so top 10 becomes 7; the selection does not move.
void DialogWindow::Wheel(int steps) {
    Control* list = nullptr;
    if (focus_ >= 0 && controls_[focus_].def.kind == ControlKind::List) list = &controls_[focus_];
    for (auto& c : controls_)
        if (!list && c.def.kind == ControlKind::List) list = &c;
    if (!list) return;
    int n = static_cast<int>(list->items.size()), rows = ListRows(*list);
    list->top = std::clamp(list->top - steps * 3, 0, std::max(0, n - rows));
}

void DialogWindow::ScrollEditToCaret(Control& c) {
    TextBuffer& t = *c.edit;
    auto lines = t.Lines();
    size_t li = t.LineOfCaret();
    const std::string& s = t.Text();
    int caretX = Face().Width(Utf8(std::string_view(s).substr(lines[li].start, t.Caret() - lines[li].start)), def_.textSize);
    // A composition sits between the caret and the text after it, so its width is added to keep
    // its end in view.
    if (!preedit_.empty() && focus_ >= 0 && &controls_[focus_] == &c) caretX += Face().Width(preedit_, def_.textSize);
    // The extra pixel leaves room for the caret line at the right end.
    int vw = std::max(1, c.def.rect.w - 2 * kEditPad - 1);
    // Jumps by a quarter of the width more than needed, so that typing does not scroll at each
    // character: with vw = 100, a caret at 130 gives scrollX 55 and appears at 75. The next line
    // does the same to the left, but not past 0.
    if (caretX - c.scrollX > vw) c.scrollX = caretX - vw + vw / 4;
    if (caretX < c.scrollX) c.scrollX = std::max(0, caretX - vw / 4);
    if (t.MultiLine()) {
        int vis = std::max(1, (c.def.rect.h - 2 * kEditPad) / def_.textSize);
        int l = static_cast<int>(li);
        if (l < c.scrollLine) c.scrollLine = l;
        if (l >= c.scrollLine + vis) c.scrollLine = l - vis + 1;
    }
}

// Gives the caret's place on the screen, or false with out left untouched when no edit has the
// focus. During a composition this is where the composition starts, not its inner caret.
bool DialogWindow::CaretRect(Rect& out) {
    if (ended_ || focus_ < 0 || !IsEdit(controls_[focus_])) return false;
    Control& c = controls_[focus_];
    TextBuffer& t = *c.edit;
    auto lines = t.Lines();
    size_t li = t.LineOfCaret();
    const std::string& s = t.Text();
    int caretX = Face().Width(Utf8(std::string_view(s).substr(lines[li].start, t.Caret() - lines[li].start)), def_.textSize);
    Rect r = ControlRect(c.def.id);
    int row = t.MultiLine() ? static_cast<int>(li) - c.scrollLine : 0;
    int ty = t.MultiLine() ? r.y + kEditPad : r.y + (r.h - def_.textSize) / 2;
    out = {r.x + kEditPad + caretX - c.scrollX, ty + row * def_.textSize, 1, def_.textSize};
    return true;
}

// --- drawing -------------------------------------------------------------------

void DialogWindow::Draw(Canvas& cv) {
    Rect f = Frame();
    cv.ResetClip();
    cv.Fill(f, color::kFace);
    Raised(cv, f);
    if (!def_.caption.empty()) {
        Rect cap{f.x + kBorder, f.y + kBorder, f.w - 2 * kBorder, def_.textSize + 4};
        cv.Fill(cap, color::kCaption);
        cv.SetClip(cap);
        cv.Text(def_.caption, def_.textSize, cap.x + 4, cap.y + 2, color::kCaptionText);
        cv.ResetClip();
    }
    // Painted in index order, so later controls cover earlier ones; HitTest relies on this.
    for (int i = 0; i < static_cast<int>(controls_.size()); ++i) DrawControl(cv, controls_[i], i == focus_);
    cv.ResetClip();
}

void DialogWindow::DrawControl(Canvas& cv, Control& c, bool focused) {
    Rect r = ControlRect(c.def.id);
    const int ts = def_.textSize;
    uint32_t tc = c.enabled ? color::kText : color::kGrayText;
    // A label leaves its clip set, so each control starts from the full screen.
    cv.ResetClip();
    switch (c.def.kind) {
    case ControlKind::Label: {
        int y = r.y;
        // Labels are cut at the client area, not at their own rectangle, so a long text may run on
        // past it.
        cv.SetClip(Client());
        for (const auto& line : SplitLines(c.def.text)) {
            cv.Text(line, ts, r.x, y, tc);
            y += ts;
        }
        break;
    }
    case ControlKind::Button: {
        bool isDefault = c.def.defButton;
        // While a button has the focus, the default border moves to it, because Return then
        // presses that button and not the default one.
        if (focus_ >= 0 && controls_[focus_].def.kind == ControlKind::Button) isDefault = focused;
        cv.Fill(r, color::kFace);
        Rect b = r;
        if (isDefault) {
            cv.Frame(r, color::kText);
            b = {r.x + 1, r.y + 1, r.w - 2, r.h - 2};
        }
        if (c.pressed) {
            cv.Frame(b, color::kShadow);
        } else {
            Raised(cv, b);
        }
        int off = c.pressed ? 1 : 0;
        int tw = Face().Width(c.def.text, ts);
        cv.SetClip(b);
        cv.Text(c.def.text, ts, r.x + (r.w - tw) / 2 + off, r.y + (r.h - ts) / 2 + off, tc);
        cv.ResetClip();
        if (focused) Dotted(cv, {r.x + 4, r.y + 4, r.w - 8, r.h - 8});
        break;
    }
    case ControlKind::CheckBox:
    case ControlKind::Radio: {
        int box = 13;
        int by = r.y + (r.h - box) / 2;
        if (c.def.kind == ControlKind::CheckBox) {
            Rect b{r.x, by, box, box};
            cv.Fill(b, c.pressed ? color::kFace : color::kWindow);
            Sunken(cv, b);
            if (c.checked)
                for (int k = 0; k < 7; ++k) {
                    // For k from 0 to 6 the tick lies 5, 6, 7, 8, 7, 6 and 5 rows below by, each
                    // column three pixels tall.
                    int yy = by + (k < 3 ? 5 + k : 9 - (k - 2));
                    for (int d = 0; d < 3; ++d) cv.Plot(r.x + 3 + k, yy + d - 1, color::kText);
                }
        } else {
            // A disc of radius 6 is 13 pixels across, the same as the box of a check mark.
            int cx = r.x + 6, cy = by + 6;
            Disc(cv, cx, cy, 6, color::kShadow);
            Disc(cv, cx, cy, 5, c.pressed ? color::kFace : color::kWindow);
            if (c.checked) Disc(cv, cx, cy, 2, color::kText);
        }
        int tx = r.x + box + 5, ty = r.y + (r.h - ts) / 2;
        // The clip reaches 40 pixels past the right edge, so a text somewhat wider than its
        // control still shows.
        cv.SetClip({tx, r.y, r.Right() - tx + 40, r.h});
        cv.Text(c.def.text, ts, tx, ty, tc);
        cv.ResetClip();
        if (focused) {
            int tw = Face().Width(c.def.text, ts);
            Dotted(cv, {tx - 2, ty - 1, tw + 4, ts + 2});
        }
        break;
    }
    case ControlKind::Edit:
    case ControlKind::EditMulti:
        DrawEdit(cv, c, r, focused);
        break;
    case ControlKind::List:
        DrawList(cv, c, r, focused);
        break;
    case ControlKind::Icon:
        DrawIcon(cv, c, r);
        break;
    }
}

void DialogWindow::DrawEdit(Canvas& cv, Control& c, const Rect& r, bool focused) {
    const int ts = def_.textSize;
    cv.Fill(r, c.enabled ? color::kWindow : color::kFace);
    Sunken(cv, r);
    Rect in{r.x + 2, r.y + 2, r.w - 4, r.h - 4};
    cv.SetClip(in);
    TextBuffer& t = *c.edit;
    auto lines = t.Lines();
    const std::string& s = t.Text();
    size_t caretLine = t.LineOfCaret();
    int ty0 = t.MultiLine() ? r.y + kEditPad : r.y + (r.h - ts) / 2;
    // Lines above scrollLine are skipped and the loop stops below the frame; a line shown only in
    // part is cut by the clip.
    for (size_t li = static_cast<size_t>(c.scrollLine); li < lines.size(); ++li) {
        int y = ty0 + static_cast<int>(li - c.scrollLine) * ts;
        if (y >= in.Bottom()) break;
        int x = r.x + kEditPad - c.scrollX;
        const TextLine& l = lines[li];
        // The caret's line is drawn in pieces: the text before the caret, the composition if there
        // is one, and the rest moved right by its width. The buffer itself does not contain the
        // composition.
        if (focused && li == caretLine) {
            std::string head = Utf8(std::string_view(s).substr(l.start, t.Caret() - l.start));
            std::string tail = Utf8(std::string_view(s).substr(t.Caret(), l.start + l.len - t.Caret()));
            cv.Text(head, ts, x, y, color::kText);
            int cx = x + Face().Width(head, ts);
            if (!preedit_.empty()) {
                int pw = Face().Width(preedit_, ts);
                cv.Text(preedit_, ts, cx, y, color::kText);
                cv.HLine(cx, y + ts - 1, pw, color::kText);
                // The IME's own caret inside the composition.
                auto chars = SplitUtf8(preedit_);
                std::string part;
                // The IME counts its caret in characters, not bytes; a count beyond the end puts
                // the caret behind the last one.
                for (int k = 0; k < preeditCaret_ && k < static_cast<int>(chars.size()); ++k) part += chars[k];
                cv.VLine(cx + Face().Width(part, ts), y, ts, color::kText);
                cx += pw;
            } else {
                cv.VLine(cx, y, ts, color::kText);
            }
            cv.Text(tail, ts, cx, y, color::kText);
        } else {
            cv.Text(Utf8(std::string_view(s).substr(l.start, l.len)), ts, x, y, color::kText);
        }
    }
    cv.ResetClip();
}

void DialogWindow::DrawList(Canvas& cv, Control& c, const Rect& r, bool focused) {
    const int ts = def_.textSize, rh = RowHeight();
    cv.Fill(r, color::kWindow);
    Sunken(cv, r);
    int rows = ListRows(c), n = static_cast<int>(c.items.size());
    bool bar = n > rows;
    // The row area gives up the bar's width when there is a bar, so long names are cut before it.
    Rect in{r.x + 2, r.y + 2, r.w - 4 - (bar ? kScrollW : 0), r.h - 4};
    cv.SetClip(in);
    for (int k = 0; k < rows && c.top + k < n; ++k) {
        const ListEntry& e = c.items[c.top + k];
        int y = in.y + k * rh;
        bool sel = c.top + k == c.sel;
        uint32_t fg = color::kText;
        if (sel) {
            // Without the focus the chosen row turns grey and keeps the normal text colour.
            cv.Fill({in.x, y, in.w, rh}, focused ? color::kSelect : 0xC0C0C0);
            if (focused) fg = color::kSelectText;
        }
        // A small folder or sheet of paper before the name.
        int ix = in.x + 2, iy = y + (rh - 10) / 2;
        if (e.folder) {
            cv.Fill({ix, iy + 1, 14, 9}, 0xE0C050);
            cv.Fill({ix, iy, 6, 2}, 0xE0C050);
            cv.Frame({ix, iy + 1, 14, 9}, 0x806020);
        } else {
            cv.Fill({ix + 2, iy - 1, 10, 12}, color::kWindow);
            cv.Frame({ix + 2, iy - 1, 10, 12}, color::kShadow);
        }
        cv.Text(e.text, ts, in.x + 20, y + 1, fg);
        if (sel && focused) Dotted(cv, {in.x, y, in.w, rh});
    }
    // With nothing chosen the focus shows on the first row shown.
    if (focused && c.sel < 0) Dotted(cv, {in.x, in.y, in.w, rh});
    cv.ResetClip();
    if (bar) {
        Rect sb{r.Right() - 2 - kScrollW, r.y + 2, kScrollW, r.h - 4};
        cv.Fill(sb, 0xE8E8E8);
        Rect up{sb.x, sb.y, kScrollW, kScrollW}, dn{sb.x, sb.Bottom() - kScrollW, kScrollW, kScrollW};
        for (const Rect& a : {up, dn}) {
            cv.Fill(a, color::kFace);
            Raised(cv, a);
        }
        for (int k = 0; k < 4; ++k) {
            // Four rows 1, 3, 5 and 7 pixels wide form each arrow: the upper one widens downwards,
            // the lower one upwards.
            cv.HLine(up.x + 8 - k, up.y + 6 + k, 2 * k + 1, color::kText);
            cv.HLine(dn.x + 8 - k, dn.y + 9 - k, 2 * k + 1, color::kText);
        }
        int track = sb.h - 2 * kScrollW;
        // The thumb takes the visible share of the track: 5 of 20 rows on 100 pixels give 25, but
        // never less than 8 so that it can be seen.
        int th = std::max(8, track * rows / n);
        // The last possible top, n - rows, puts the thumb exactly at the end of the track: in that
        // example top 15 gives 75 * 15 / 15 = 75.
        int ty = sb.y + kScrollW + (track - th) * c.top / std::max(1, n - rows);
        Rect thumb{sb.x, ty, kScrollW, th};
        cv.Fill(thumb, color::kFace);
        Raised(cv, thumb);
    }
}

void DialogWindow::DrawIcon(Canvas& cv, const Control& c, const Rect& r) {
    int cx = r.x + 16, cy = r.y + 16;
    // The control's text names the picture instead of being drawn. Any name other than the three
    // tested gets the "i".
    const std::string& k = c.def.text;
    if (k == "stop") {
        Disc(cv, cx, cy, 15, 0x800000);
        // One pixel smaller than the disc beneath, which leaves a dark rim.
        Disc(cv, cx, cy, 14, 0xE02020);
        for (int d = -6; d <= 6; ++d)
            for (int t = -1; t <= 1; ++t) {
                cv.Plot(cx + d + t, cy + d, color::kLight);
                cv.Plot(cx + d + t, cy - d, color::kLight);
            }
    } else if (k == "warning") {
        for (int y = 0; y < 28; ++y) {
            // The triangle widens by one pixel on each side every two rows, from a half width of 1
            // at the top to 14 in the last row.
            int half = y / 2 + 1;
            cv.HLine(cx - half, r.y + 2 + y, 2 * half, 0xF0D000);
            cv.Plot(cx - half, r.y + 2 + y, color::kText);
            cv.Plot(cx + half - 1, r.y + 2 + y, color::kText);
        }
        cv.HLine(cx - 15, r.y + 30, 30, color::kText);
        cv.Fill({cx - 2, r.y + 10, 3, 12}, color::kText);
        cv.Fill({cx - 2, r.y + 24, 3, 3}, color::kText);
    } else {
        Disc(cv, cx, cy, 15, 0x2040A0);
        Disc(cv, cx, cy, 13, color::kLight);
        const char* glyph = k == "question" ? "?" : "i";
        int tw = Face().Width(glyph, 24);
        cv.Text(glyph, 24, cx - tw / 2, cy - 12, 0x2040A0);
    }
}

} // namespace host::ui
