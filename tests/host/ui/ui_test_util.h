// Shared pieces of the dialog tests: a fixed-width face and an event source
// fed from a list of messages.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "host/core/winconst.h"
#include "host/ui/canvas.h"
#include "host/ui/modal.h"

namespace uitest {

// Half a cell for ASCII, a full cell for anything else; each character is a
// solid block, so drawn text can be found by its pixels.
class FixedFace : public host::ui::TextFace {
public:
    int Width(std::string_view utf8, int size) override {
        int w = 0;
        for (auto ch : host::ui::SplitUtf8(utf8)) w += ch.size() == 1 ? size / 2 : size;
        return w;
    }
    void Draw(std::string_view utf8, int size, int x, int y, const std::function<void(int, int)>& plot) override {
        for (auto ch : host::ui::SplitUtf8(utf8)) {
            int cw = ch.size() == 1 ? size / 2 : size;
            if (ch != " ")
                for (int yy = 2; yy < size - 2; ++yy)
                    for (int xx = 1; xx < cw - 1; ++xx) plot(x + xx, y + yy);
            x += cw;
        }
    }
};

// Installs FixedFace for a test's lifetime.
struct FaceScope {
    FixedFace face;
    FaceScope() { host::ui::SetFace(&face); }
    ~FaceScope() { host::ui::SetFace(nullptr); }
};

inline host::Message Key(int vk, uint32_t mods = 0) { return {WM_KEYDOWN, static_cast<uint64_t>(vk), 0, {}, mods}; }
inline host::Message Text(std::string utf8) { return {WM_HOST_TEXTINPUT, 0, 0, std::move(utf8)}; }
inline host::Message Compose(std::string utf8, int caret) {
    return {WM_HOST_TEXTEDIT, static_cast<uint64_t>(caret), 0, std::move(utf8)};
}
inline int64_t XY(int x, int y) { return static_cast<int64_t>(x) | (static_cast<int64_t>(y) << 16); }
inline host::Message Down(int x, int y) { return {WM_LBUTTONDOWN, 1, XY(x, y), {}}; }
inline host::Message Up(int x, int y) { return {WM_LBUTTONUP, 0, XY(x, y), {}}; }
inline host::Message Turn() { return {WM_NULL, 0, 0, {}}; }  // ends the turn: the dialog draws

class ScriptSource : public host::ui::EventSource {
public:
    std::deque<host::Message> queue;
    std::vector<std::vector<uint32_t>> frames;  // every picture presented
    std::vector<host::Message> forwarded, reposted;
    std::vector<uint32_t> background = std::vector<uint32_t>(640 * 480, 0x203040);
    std::set<int> held;  // keys down as a dialog opens
    bool textOn = false;
    host::ui::Rect caret;
    uint64_t now = 1000;

    ScriptSource& Add(host::Message m) {
        queue.push_back(std::move(m));
        return *this;
    }
    ScriptSource& Keys(std::initializer_list<int> vks) {
        for (int vk : vks) Add(Key(vk));
        return *this;
    }
    ScriptSource& Click(int x, int y) {
        Add(Down(x, y));
        return Add(Up(x, y));
    }
    ScriptSource& ShiftTab() {
        Add({WM_KEYDOWN, VK_SHIFT, 0, {}, host::kModShift});
        Add(Key(VK_TAB, host::kModShift));
        return Add({WM_KEYUP, VK_SHIFT, 0, {}, 0});
    }

    bool Poll(host::Message& m) override {
        if (queue.empty()) return false;
        m = queue.front();
        queue.pop_front();
        return m.msg != WM_NULL;
    }
    void Wait() override { now += 16; }
    void Present(const host::ui::Canvas& c) override { frames.push_back(c.Pixels()); }
    std::vector<uint32_t> Background() override { return frames.empty() ? background : frames.back(); }
    uint64_t NowMs() override { return now; }
    bool KeyHeld(int vk) override { return held.count(vk) != 0; }
    void TextInput(bool on, const host::ui::Rect& r) override {
        textOn = on;
        if (on) caret = r;
    }
    void Forward(const host::Message& m) override { forwarded.push_back(m); }
    void Repost(const host::Message& m) override { reposted.push_back(m); }
    bool Exhausted() override { return queue.empty(); }
};

} // namespace uitest
