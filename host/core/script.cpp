// The input-script text format (see the README's section on the headless host).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/core/headless.h"
#include "host/core/key_names.h"

namespace host::headless {
namespace {

struct Line {
    std::vector<std::string> words;
    std::string text; // the raw line, comment removed
    // Offset of each word in text, for commands that take the rest of the line.
    std::vector<size_t> offsets;
};

Line Split(const std::string& raw) {
    Line l;
    l.text = raw;
    size_t i = 0;
    while (i < raw.size()) {
        while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t' || raw[i] == '\r')) ++i;
        if (i >= raw.size() || raw[i] == '#') break;
        size_t start = i;
        while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t' && raw[i] != '\r') ++i;
        l.words.push_back(raw.substr(start, i - start));
        l.offsets.push_back(start);
    }
    return l;
}

// Everything after word n, as typed (trailing CR/blanks dropped).
std::string RestOf(const Line& l, size_t n) {
    if (n >= l.words.size()) return {};
    std::string s = l.text.substr(l.offsets[n]);
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// "\n" becomes a line break and "\\" a backslash.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
            out += s[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool Number(const std::string& w, int64_t& v) {
    if (w.empty()) return false;
    char* end = nullptr;
    long long x = std::strtoll(w.c_str(), &end, 0);
    if (*end) return false;
    v = x;
    return true;
}

bool Frames(const std::string& w, uint64_t& from, uint64_t& to) {
    size_t dash = w.find('-');
    int64_t a = 0, b = 0;
    if (dash == std::string::npos) {
        if (!Number(w, a) || a < 1) return false;
        from = to = static_cast<uint64_t>(a);
        return true;
    }
    if (!Number(w.substr(0, dash), a) || a < 1) return false;
    std::string rest = w.substr(dash + 1);
    if (rest.empty()) {
        from = static_cast<uint64_t>(a);
        to = kForever;
        return true;
    }
    if (!Number(rest, b) || b < a) return false;
    from = static_cast<uint64_t>(a);
    to = static_cast<uint64_t>(b);
    return true;
}

bool Button(const std::string& w, MouseButton& b) {
    if (w == "left") b = MouseButton::Left;
    else if (w == "right") b = MouseButton::Right;
    else if (w == "middle") b = MouseButton::Middle;
    else return false;
    return true;
}

bool BoxResult(const std::string& w, int& r) {
    static const struct { const char* name; int id; } names[] = {
        {"ok", IDOK}, {"cancel", IDCANCEL}, {"abort", IDABORT}, {"yes", IDYES}, {"no", IDNO}};
    for (const auto& n : names)
        if (w == n.name) {
            r = n.id;
            return true;
        }
    int64_t v;
    if (!Number(w, v)) return false;
    r = static_cast<int>(v);
    return true;
}

} // namespace

bool ParseScript(std::string_view text, Script& out, std::string& error) {
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        Line l = Split(raw);
        if (l.words.empty()) continue;
        const std::string& cmd = l.words[0];
        const auto& w = l.words;
        uint64_t from = 0, to = 0;
        int64_t n = 0;
        if (cmd == "quit") {
            if (w.size() != 2 || !Number(w[1], n) || n < 1) return fail("quit FRAME");
            out.QuitAfter(static_cast<uint64_t>(n));
        } else if (cmd == "clock") {
            if (w.size() != 2 || !Number(w[1], n) || n < 0) return fail("clock MS");
            out.clockStart = static_cast<uint64_t>(n);
        } else if (cmd == "capture") {
            if (w.size() < 2) return fail("capture FRAME...");
            for (size_t i = 1; i < w.size(); ++i) {
                if (!Frames(w[i], from, to) || to == kForever || to - from > 100000) return fail("bad frame " + w[i]);
                for (uint64_t f = from; f <= to; ++f) out.Capture(f);
            }
        } else if (cmd == "hold" || cmd == "press") {
            if (w.size() < 3 || !Frames(w[1], from, to)) return fail(cmd + " FRAME KEY...");
            if (cmd == "press" && from != to) return fail("press takes one frame");
            for (size_t i = 2; i < w.size(); ++i) {
                int vk = host::VkFromName(w[i]);
                if (vk < 0) return fail("unknown key " + w[i]);
                if (cmd == "hold") out.Hold(vk, from, to);
                else out.Press(vk, from);
            }
        } else if (cmd == "type") {
            if (w.size() < 3 || !Frames(w[1], from, to) || from != to) return fail("type FRAME TEXT");
            out.Type(from, Unescape(RestOf(l, 2)));
        } else if (cmd == "mouse") {
            int64_t x, y;
            if (w.size() != 4 || !Frames(w[1], from, to) || from != to || !Number(w[2], x) || !Number(w[3], y))
                return fail("mouse FRAME X Y");
            out.MouseMove(from, static_cast<int>(x), static_cast<int>(y));
        } else if (cmd == "down" || cmd == "up") {
            MouseButton b;
            if ((w.size() != 3 && w.size() != 5) || !Frames(w[1], from, to) || from != to || !Button(w[2], b))
                return fail(cmd + " FRAME left|right|middle [X Y]");
            if (cmd == "down") out.MouseDown(from, b);
            else out.MouseUp(from, b);
            if (w.size() == 5) {
                int64_t x, y;
                if (!Number(w[3], x) || !Number(w[4], y)) return fail("bad position");
                out.events.back().movesMouse = true;
                out.events.back().x = static_cast<int>(x);
                out.events.back().y = static_cast<int>(y);
            }
        } else if (cmd == "click") {
            int64_t x, y;
            MouseButton b = MouseButton::Left;
            if ((w.size() != 4 && w.size() != 5) || !Frames(w[1], from, to) || from != to || !Number(w[2], x) ||
                !Number(w[3], y) || (w.size() == 5 && !Button(w[4], b)))
                return fail("click FRAME X Y [left|right|middle]");
            out.Click(from, static_cast<int>(x), static_cast<int>(y), b);
        } else if (cmd == "wheel") {
            if (w.size() != 3 || !Frames(w[1], from, to) || from != to || !Number(w[2], n)) return fail("wheel FRAME STEPS");
            out.Wheel(from, static_cast<int>(n));
        } else if (cmd == "joystick") {
            if (w.size() != 2 || !Number(w[1], n) || n < 0 || n > 15) return fail("joystick ID");
            out.Joystick(static_cast<unsigned>(n));
        } else if (cmd == "joy") {
            int64_t id, x, y, buttons = 0;
            if ((w.size() != 5 && w.size() != 6) || !Frames(w[1], from, to) || !Number(w[2], id) || id < 0 || id > 15 ||
                !Number(w[3], x) || !Number(w[4], y) || (w.size() == 6 && !Number(w[5], buttons)) || x < 0 ||
                x > 65535 || y < 0 || y > 65535 || buttons < 0 || buttons > 0xFFFFFFFFLL)
                return fail("joy FRAME ID X Y [BUTTONS] (axes 0..65535)");
            out.Joy(static_cast<unsigned>(id), from, to, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                    static_cast<uint32_t>(buttons));
        } else if (cmd == "post") {
            int64_t msg, wp = 0, lp = 0;
            if (w.size() < 3 || w.size() > 5 || !Frames(w[1], from, to) || from != to || !Number(w[2], msg) ||
                (w.size() > 3 && !Number(w[3], wp)) || (w.size() > 4 && !Number(w[4], lp)))
                return fail("post FRAME MSG [WPARAM [LPARAM]]");
            out.Post(from, static_cast<uint32_t>(msg), static_cast<uint64_t>(wp), lp);
        } else if (cmd == "msgbox") {
            int r;
            if (w.size() != 2 || !BoxResult(w[1], r)) return fail("msgbox ok|cancel|yes|no|abort|NUMBER");
            out.AnswerMessageBox(r);
        } else if (cmd == "file") {
            if (w.size() < 2) return fail("file PATH | file cancel");
            if (w.size() == 2 && w[1] == "cancel") out.CancelFile();
            else out.AnswerFile(RestOf(l, 1));
        } else if (cmd == "launch") {
            if (w.size() == 2 && w[1] == "abort") {
                out.AbortLaunch();
            } else {
                int64_t mode, dont = 0;
                if ((w.size() != 2 && w.size() != 3) || !Number(w[1], mode) || (w.size() == 3 && !Number(w[2], dont)))
                    return fail("launch MODE [DONTSHOW] | launch abort");
                out.AnswerLaunch(static_cast<int>(mode), dont != 0);
            }
        } else if (cmd == "text") {
            if (w.size() == 2 && w[1] == "cancel") out.CancelText();
            else out.AnswerText(Unescape(RestOf(l, 1)));
        } else if (cmd == "textcheck") {
            if (w.size() < 2 || !Number(w[1], n)) return fail("textcheck 0|1 TEXT");
            out.AnswerText(Unescape(RestOf(l, 2)), n != 0);
        } else {
            return fail("unknown command " + cmd);
        }
    }
    return true;
}

bool LoadScriptFile(const std::string& path, Script& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return ParseScript(ss.str(), out, error);
}

} // namespace host::headless
