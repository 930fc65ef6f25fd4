// The input-script text format (see the README's section on the headless host).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/core/headless.h"
#include "host/core/key_names.h"

namespace host::headless {
namespace {

// One script line cut into words. words and offsets grow together, so offsets[n] is where words[n]
// starts in text; RestOf depends on that.
struct Line {
    std::vector<std::string> words;
    std::string text; // the raw line, comment removed
    // Offset of each word in text, for commands that take the rest of the line.
    std::vector<size_t> offsets;
};

// Blanks, tabs and carriage returns separate words, so files with CRLF line ends parse the same as
// those with LF. A blank or comment line gives no words, which ParseScript skips.
Line Split(const std::string& raw) {
    Line l;
    l.text = raw;
    size_t i = 0;
    while (i < raw.size()) {
        while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t' || raw[i] == '\r')) ++i;
        // A # ends the words only where a word would start; inside a word, as in a#b, it is an
        // ordinary character.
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
    // Too few words give an empty string, which is how a bare "text" command becomes an empty
    // answer.
    if (n >= l.words.size()) return {};
    // Cut from the raw line rather than joined from words, so runs of blanks inside the text
    // survive.
    std::string s = l.text.substr(l.offsets[n]);
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// "\n" becomes a line break and "\\" a backslash.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Each pair is consumed in one left-to-right pass, so a doubled backslash followed by n
        // gives a backslash and an n, not a line break. Other pairs and a lone backslash at the
        // end stay as typed.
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
    // Without this test an empty word would pass as 0, since strtoll stops at once on the
    // terminator.
    if (w.empty()) return false;
    char* end = nullptr;
    // Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0. The whole word has to be
    // used up, so 12x fails, and v is written only on success.
    long long x = std::strtoll(w.c_str(), &end, 0);
    if (*end) return false;
    v = x;
    return true;
}

// Reads a frame or an inclusive range, counted from 1: "5" gives 5 to 5, "5-9" gives 5 to 9, and
// "5-" gives 5 to kForever. "0", "-5" and "9-5" are refused.
bool Frames(const std::string& w, uint64_t& from, uint64_t& to) {
    size_t dash = w.find('-');
    int64_t a = 0, b = 0;
    if (dash == std::string::npos) {
        if (!Number(w, a) || a < 1) return false;
        from = to = static_cast<uint64_t>(a);
        return true;
    }
    // With a leading dash the part before it is empty, so Number refuses it.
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

// Matches lower case only and leaves b alone on failure.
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
    // Any other number is taken as the button id itself, so a script can answer with ids that have
    // no name here.
    int64_t v;
    if (!Number(w, v)) return false;
    r = static_cast<int>(v);
    return true;
}

// One frame, not a range.
bool OneFrame(const std::string& w, uint64_t& frame) {
    // Compares the ends of the range rather than looking for a dash, so "5-5" passes as one frame
    // while "5-" fails.
    uint64_t to = 0;
    return Frames(w, frame, to) && frame == to;
}

// A command's parser. False fails the line: with `why` set, for that reason;
// left empty, with the command's usage.
using Parser = bool (*)(const Line& l, Script& out, std::string& why);

bool Quit(const Line& l, Script& out, std::string&) {
    const auto& w = l.words;
    int64_t n = 0;
    // The word count is tested before w[1] is read; the other parsers use the same order, relying
    // on || stopping at the first failure.
    if (w.size() != 2 || !Number(w[1], n) || n < 1) return false;
    out.QuitAfter(static_cast<uint64_t>(n));
    return true;
}

bool Clock(const Line& l, Script& out, std::string&) {
    const auto& w = l.words;
    int64_t n = 0;
    if (w.size() != 2 || !Number(w[1], n) || n < 0) return false;
    out.clockStart = static_cast<uint64_t>(n);
    return true;
}

bool Capture(const Line& l, Script& out, std::string& why) {
    const auto& w = l.words;
    if (w.size() < 2) return false;
    for (size_t i = 1; i < w.size(); ++i) {
        uint64_t from = 0, to = 0;
        // Each frame is added singly below, so an open range or one with its ends more than 100000
        // apart is refused. "capture 3 10-12" adds 3, 10, 11 and 12.
        if (!Frames(w[i], from, to) || to == kForever || to - from > 100000) {
            why = "bad frame " + w[i];
            return false;
        }
        for (uint64_t f = from; f <= to; ++f) out.Capture(f);
    }
    return true;
}

// hold and press: a frame (range for hold), then key names.
bool Keys(const Line& l, Script& out, std::string& why, bool press) {
    const auto& w = l.words;
    uint64_t from = 0, to = 0;
    if (w.size() < 3 || !Frames(w[1], from, to)) return false;
    // Hold may take a range, even an open one, but press passes on only its first frame, so a
    // wider range is an error rather than being cut short.
    if (press && from != to) {
        why = "press takes one frame";
        return false;
    }
    for (size_t i = 2; i < w.size(); ++i) {
        // Each key is added as soon as its name is known, so the keys ahead of an unknown one are
        // already in out when the line fails.
        int vk = host::VkFromName(w[i]);
        if (vk < 0) {
            why = "unknown key " + w[i];
            return false;
        }
        if (press) out.Press(vk, from);
        else out.Hold(vk, from, to);
    }
    return true;
}

bool Hold(const Line& l, Script& out, std::string& why) { return Keys(l, out, why, false); }
bool Press(const Line& l, Script& out, std::string& why) { return Keys(l, out, why, true); }

bool Type(const Line& l, Script& out, std::string&) {
    uint64_t frame = 0;
    // At least one word of text is required here, unlike in the text command, where an empty
    // answer is valid.
    if (l.words.size() < 3 || !OneFrame(l.words[1], frame)) return false;
    out.Type(frame, Unescape(RestOf(l, 2)));
    return true;
}

bool Mouse(const Line& l, Script& out, std::string&) {
    const auto& w = l.words;
    uint64_t frame = 0;
    int64_t x = 0, y = 0;
    if (w.size() != 4 || !OneFrame(w[1], frame) || !Number(w[2], x) || !Number(w[3], y)) return false;
    out.MouseMove(frame, static_cast<int>(x), static_cast<int>(y));
    return true;
}

// down and up: a button, optionally where the pointer goes with it.
bool ButtonChange(const Line& l, Script& out, std::string& why, bool down) {
    const auto& w = l.words;
    uint64_t frame = 0;
    MouseButton b;
    // b has no starting value; it is read only after Button has succeeded and set it.
    if ((w.size() != 3 && w.size() != 5) || !OneFrame(w[1], frame) || !Button(w[2], b)) return false;
    if (down) out.MouseDown(frame, b);
    else out.MouseUp(frame, b);
    if (w.size() == 5) {
        int64_t x = 0, y = 0;
        if (!Number(w[3], x) || !Number(w[4], y)) {
            why = "bad position";
            return false;
        }
        // The position goes onto the event at the back of out.events, the one MouseDown or MouseUp
        // has just added. Nothing else may be appended between that call and these lines.
        out.events.back().movesMouse = true;
        out.events.back().x = static_cast<int>(x);
        out.events.back().y = static_cast<int>(y);
    }
    return true;
}

bool Down(const Line& l, Script& out, std::string& why) { return ButtonChange(l, out, why, true); }
bool Up(const Line& l, Script& out, std::string& why) { return ButtonChange(l, out, why, false); }

bool Click(const Line& l, Script& out, std::string&) {
    const auto& w = l.words;
    uint64_t frame = 0;
    int64_t x = 0, y = 0;
    // Stays Left when the line names no button.
    MouseButton b = MouseButton::Left;
    if ((w.size() != 4 && w.size() != 5) || !OneFrame(w[1], frame) || !Number(w[2], x) || !Number(w[3], y) ||
        (w.size() == 5 && !Button(w[4], b)))
        return false;
    out.Click(frame, static_cast<int>(x), static_cast<int>(y), b);
    return true;
}

bool Wheel(const Line& l, Script& out, std::string&) {
    const auto& w = l.words;
    uint64_t frame = 0;
    int64_t n = 0;
    if (w.size() != 3 || !OneFrame(w[1], frame) || !Number(w[2], n)) return false;
    out.Wheel(frame, static_cast<int>(n));
    return true;
}

bool Joystick(const Line& l, Script& out, std::string&) {
    const auto& w = l.words;
    int64_t n = 0;
    if (w.size() != 2 || !Number(w[1], n) || n < 0 || n > 15) return false;
    out.Joystick(static_cast<unsigned>(n));
    return true;
}

bool Joy(const Line& l, Script& out, std::string&) {
    const auto& w = l.words;
    uint64_t from = 0, to = 0;
    int64_t id = 0, x = 0, y = 0, buttons = 0;
    // The signed 64-bit values are range-checked before they are narrowed below, so nothing wraps.
    // "joy 10-20 0 65535 32767" gives stick 0 its highest x with y centred for frames 10 to 20,
    // and buttons stays 0 because it was left out.
    if ((w.size() != 5 && w.size() != 6) || !Frames(w[1], from, to) || !Number(w[2], id) || id < 0 || id > 15 ||
        !Number(w[3], x) || !Number(w[4], y) || (w.size() == 6 && !Number(w[5], buttons)) || x < 0 || x > 65535 ||
        y < 0 || y > 65535 || buttons < 0 || buttons > 0xFFFFFFFFLL)
        return false;
    out.Joy(static_cast<unsigned>(id), from, to, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
            static_cast<uint32_t>(buttons));
    return true;
}

bool Post(const Line& l, Script& out, std::string&) {
    const auto& w = l.words;
    uint64_t frame = 0;
    int64_t msg = 0, wp = 0, lp = 0;
    // WPARAM and LPARAM are parsed only if present and are 0 otherwise. A negative WPARAM becomes
    // its two's complement: -1 sets all 64 bits.
    if (w.size() < 3 || w.size() > 5 || !OneFrame(w[1], frame) || !Number(w[2], msg) ||
        (w.size() > 3 && !Number(w[3], wp)) || (w.size() > 4 && !Number(w[4], lp)))
        return false;
    out.Post(frame, static_cast<uint32_t>(msg), static_cast<uint64_t>(wp), lp);
    return true;
}

bool MsgBox(const Line& l, Script& out, std::string&) {
    int r = 0;
    if (l.words.size() != 2 || !BoxResult(l.words[1], r)) return false;
    out.AnswerMessageBox(r);
    return true;
}

bool File(const Line& l, Script& out, std::string&) {
    const auto& w = l.words;
    if (w.size() < 2) return false;
    // Only the single word cancel cancels. Anything else is the path up to the end of the line, so
    // a path with blanks needs no quotes.
    if (w.size() == 2 && w[1] == "cancel") out.CancelFile();
    else out.AnswerFile(RestOf(l, 1));
    return true;
}

bool Launch(const Line& l, Script& out, std::string&) {
    const auto& w = l.words;
    // Tested before the numbers, as Number would refuse the word abort.
    if (w.size() == 2 && w[1] == "abort") {
        out.AbortLaunch();
        return true;
    }
    int64_t mode = 0, dont = 0;
    if ((w.size() != 2 && w.size() != 3) || !Number(w[1], mode) || (w.size() == 3 && !Number(w[2], dont)))
        return false;
    out.AnswerLaunch(static_cast<int>(mode), dont != 0);
    return true;
}

// The rest of the line, even nothing, is the answer.
bool Text(const Line& l, Script& out, std::string&) {
    // "text cancel" cancels, but "text cancel it" is an answer, since the word counts only when it
    // stands alone.
    if (l.words.size() == 2 && l.words[1] == "cancel") out.CancelText();
    else out.AnswerText(Unescape(RestOf(l, 1)));
    return true;
}

bool TextCheck(const Line& l, Script& out, std::string&) {
    int64_t n = 0;
    if (l.words.size() < 2 || !Number(l.words[1], n)) return false;
    // The text may be empty, and cancel has no special meaning here: it is passed on as plain
    // text.
    out.AnswerText(Unescape(RestOf(l, 2)), n != 0);
    return true;
}

struct Command {
    std::string_view name;
    const char* usage; // starts with the name
    Parser parse;
};

// Adding a command takes one row here and its parser: Find, the error messages and ScriptUsage all
// read this table. ScriptUsage lists the rows in this order.
constexpr Command kCommands[] = {
    {"quit", "quit FRAME", Quit},
    {"clock", "clock MS", Clock},
    {"capture", "capture FRAME...", Capture},
    {"hold", "hold FRAME KEY...", Hold},
    {"press", "press FRAME KEY...", Press},
    {"type", "type FRAME TEXT", Type},
    {"mouse", "mouse FRAME X Y", Mouse},
    {"down", "down FRAME left|right|middle [X Y]", Down},
    {"up", "up FRAME left|right|middle [X Y]", Up},
    {"click", "click FRAME X Y [left|right|middle]", Click},
    {"wheel", "wheel FRAME STEPS", Wheel},
    {"joystick", "joystick ID", Joystick},
    {"joy", "joy FRAME ID X Y [BUTTONS] (axes 0..65535)", Joy},
    {"post", "post FRAME MSG [WPARAM [LPARAM]]", Post},
    {"msgbox", "msgbox ok|cancel|yes|no|abort|NUMBER", MsgBox},
    {"file", "file PATH | file cancel", File},
    {"launch", "launch MODE [DONTSHOW] | launch abort", Launch},
    {"text", "text TEXT | text cancel", Text},
    {"textcheck", "textcheck 0|1 TEXT", TextCheck},
};

// Names match exactly, in lower case. The pointer is into the constant table, so it stays valid;
// null means no such command.
const Command* Find(std::string_view name) {
    for (const Command& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

} // namespace

std::string ScriptUsage() {
    std::string s;
    for (const Command& c : kCommands) {
        s += c.usage;
        s += '\n';
    }
    return s;
}

// Stops at the first bad line and reports it in error, which is left untouched on success. out is
// not cleared first, so commands add to what it already holds, and after a failure it keeps what
// was read up to that point.
bool ParseScript(std::string_view text, Script& out, std::string& error) {
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the one in an editor.
        ++lineNo;
        Line l = Split(raw);
        if (l.words.empty()) continue;
        const Command* c = Find(l.words[0]);
        std::string why;
        // A parsed line continues the loop from inside this chain, so what follows it runs only
        // for a failed one. A parser's own reason wins over the usage text.
        if (!c) why = "unknown command " + l.words[0];
        else if (c->parse(l, out, why)) continue;
        else if (why.empty()) why = c->usage;
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    }
    return true;
}

bool LoadScriptFile(const std::string& path, Script& out, std::string& error) {
    // Binary mode may leave carriage returns in the text; Split and RestOf drop them.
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
