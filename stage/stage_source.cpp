/*
 * Compiles the text description of a stage into a StageModel in two passes. Parse collects
 * settings, pens, map rows and input words from one or more texts, and Build then turns them into
 * palette, header, cells and replay words. Settings, pens and rows keep the file and line they
 * came from, so a fault found late still points at its source. The first fault throws SourceError,
 * which CompileStageSources turns into the returned message. Build hands over its result as its
 * last step, so a failed compile leaves the caller's model as it was. The Write functions put a
 * finished model on disk.
 */
#include "stage/stage_source.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <tuple>

#include "host/text/cp932.h"
#include "stage/bytes.h"
#include "stage/model.h"
#include "stage/schema.h"
#include "stage/stage_sys.h"
#include "stage/value_names.h"

namespace {

// The values index kPartNames and the base and baseAt arrays of PenSource, so the numbers and the
// order of the names must stay in step.
enum Part { PART_BLOCK = 0, PART_CHARA = 1, PART_ITEM = 2 };
const char* const kPartNames[3] = {"block", "chara", "item"};

// A position in a source text. The file pointer refers to the fileName inside the caller's
// StageSourceText, so the texts must outlive the Compiler and the handling of any SourceError.
struct Where {
    const std::string* file = nullptr;
    int line = 0;
};

// Thrown by the compiler on the first fault; turned into the message.
struct SourceError {
    Where at;
    std::string text;
};

// Being noreturn, it lets functions such as ValueOf end in a Fail call without a return value.
[[noreturn]] void Fail(const Where& at, const std::string& text) { throw SourceError{at, text}; }

// Strips blanks and tabs only; a string of nothing else becomes empty.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

// Runs of blanks and tabs count as one separator, so no empty words come out and a blank string
// gives an empty list. Callers rely on this when they test the word count.
std::vector<std::string> SplitWords(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Length of the UTF-8 character at s[i]; 0 when the bytes are not UTF-8.
size_t CharLen(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xE3 & 0xF0 is 0xE0, so three bytes. A continuation byte
    // such as 0x80 matches no case and gives 0.
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // A character cut off by the end of the string counts as bad, which also keeps the loop below
    // inside the string.
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

// The characters of a line, one string each.
std::vector<std::string> SplitChars(const std::string& s, const Where& at) {
    // One entry per character, whatever its byte length, makes the index in the result the map
    // column.
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        size_t n = CharLen(s, i);
        if (n == 0) Fail(at, "the line is not UTF-8 text");
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// Labels and value names compare without the bitmap-font markup. Done on
// UTF-8, where '^' and '@' never occur inside another character.
std::string Unmarked(const std::string& utf8) {
    std::string out;
    for (char c : utf8)
        if (c != '^' && c != '@') out.push_back(c);
    return out;
}
// The text is converted before the markup is removed because in CP932 the bytes of '^' and '@' can
// also be the second byte of a two-byte character; stripping them there would break the character.
std::string UnmarkedCp932(const char* cp932) { return Unmarked(host::text::Cp932ToUtf8(cp932)); }

// Accepts an optional sign and one to nine digits, nothing else. The nine-digit limit keeps the
// result within 999999999 either way, so callers can cast it to int without a check. On failure v
// is left as it was.
bool ParseInt(const std::string& s, long long& v) {
    if (s.empty()) return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size() || s.size() - i > 9) return false;
    long long n = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        n = n * 10 + (s[i] - '0');
    }
    v = s[0] == '-' ? -n : n;
    return true;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A value as written: quoted texts have their escapes resolved.
struct Value {
    std::string text;
    bool quoted = false;
};

// Takes the text after '=', already trimmed by Parse. A leading quote selects the quoted form,
// which runs to the closing quote and may be followed only by a comment; anything else is plain
// text up to a comment.
Value ParseValue(const std::string& raw, const Where& at) {
    Value v;
    if (!raw.empty() && raw[0] == '"') {
        v.quoted = true;
        size_t i = 1;
        // Scanning by bytes cannot split a character, since in UTF-8 the codes of '"' and '\'
        // never occur inside a longer one. An escape uses up two bytes: the ++i below steps onto
        // the escaped character and the loop then steps past it. At the break i stands on the
        // closing quote.
        for (;; ++i) {
            if (i >= raw.size()) Fail(at, "the text has no closing '\"'");
            char c = raw[i];
            if (c == '"') break;
            if (c != '\\') {
                v.text.push_back(c);
                continue;
            }
            if (++i >= raw.size()) Fail(at, "the text has no closing '\"'");
            switch (raw[i]) {
            case 'n': v.text += "\n"; break;
            case '"': v.text += "\""; break;
            case '\\': v.text += "\\"; break;
            default: Fail(at, std::string("unknown escape '\\") + raw[i] + "' (use \\n, \\\" or \\\\)");
            }
        }
        std::string rest = Trim(raw.substr(i + 1));
        if (!rest.empty() && rest[0] != '#') Fail(at, "text after the closing '\"'");
        return v;
    }
    // A comment starts at a '#' after a blank.
    size_t cut = raw.size();
    // The blank before '#' is required so that a value may contain one: "a#b.mid # song" is cut at
    // the second '#' and gives "a#b.mid". The loop starts at 1 because it looks at the character
    // before.
    for (size_t i = 1; i < raw.size(); ++i)
        if (raw[i] == '#' && (raw[i - 1] == ' ' || raw[i - 1] == '\t')) {
            cut = i;
            break;
        }
    v.text = Trim(raw.substr(0, cut));
    return v;
}

// A [stage] value kept as text; Build and BuildHeader interpret it, as some limits depend on the
// stage size, which is known only after the whole map is read.
struct Setting {
    Where at;
    std::string value;
};

// One parameter line of a pen. The label is not resolved while parsing, because which parameter it
// names can depend on the record that BuildPen is filling.
struct Assign {
    Where at;
    int part = 0;
    int page = 0;       // 0 the base, 1-12 an action page
    std::string label;  // as written
    Value value;
};

// A pen as written. In base and slot, -1 means the line was not given. This differs from a base of
// 0, which was given and means an empty part: when the pen is placed in the palette, 0 clears that
// part of the slot while -1 leaves it alone.
struct PenSource {
    Where at;
    std::string ch;
    int base[3] = {-1, -1, -1};
    Where baseAt[3];
    int slot = -1;
    Where slotAt;
    std::vector<Assign> assigns;
    // Filled by BuildPen, then copied into each map cell that uses the pen's character.
    StageCell cell;
};

// The row is kept untrimmed, since leading blanks are empty cells that shift the rest to the
// right.
struct MapRow {
    Where at;
    std::string text;
};

// StageKey refuses a key missing from this list, and a key listed here but read nowhere would be
// accepted without effect. A new setting therefore needs both an entry here and code in Build or
// BuildHeader.
const char* const kStageKeys[] = {"width",          "height",         "background", "time",
                                  "switches",       "scroll-x",       "scroll-y",   "scroll-limit-x",
                                  "scroll-limit-y", "midi",           "gravity",    "hit-level",
                                  "frame-rate"};

// What Parse gathers adds up over several texts, so a setting, pen or section repeated in a second
// text is caught as a duplicate. All texts must be parsed before Build is called.
class Compiler {
public:
    void Parse(const StageSourceText& t);
    void Build(StageModel& out);

private:
    enum Section { NONE, STAGE, PEN, MAP, INPUT };

    void Header(const std::string& t, const Where& at);
    void StageKey(const std::vector<std::string>& key, const std::string& raw, const Where& at);
    void PenKey(const std::vector<std::string>& key, const std::string& raw, const Where& at);
    void EndMap();

    void BuildPen(PenSource& pen);
    int ResolveLabel(const Assign& a, StageCell& cell);
    int ValueOf(const Assign& a, int param, int code);
    void ParamInfoOf(const Assign& a, int param, StageCell& cell, ParamInfo& info);
    void* ParamAddr(const Assign& a, int param, StageCell& cell, int& code);

    int IntSetting(const char* key, int def, int lo, int hi, const char* word = nullptr, int wordValue = 0);
    void BuildHeader(StageHeader& h, int width, int height);

    void InputLine(const std::string& s, const Where& at);

    Section m_section = NONE;
    // The last line read, which gives the message about a source without a [map] a place to point
    // at.
    Where m_last;
    bool m_bInput = false;
    std::vector<uint32_t> m_frameWords; // one input word per drawn frame
    std::map<std::string, Setting> m_settings;
    bool m_bStage = false;
    std::vector<PenSource> m_pens;
    // Holds the index into m_pens and not a pointer, because m_pens moves its elements when it
    // grows.
    std::map<std::string, size_t> m_penOf;
    bool m_bMap = false;
    // Line of the [map] header, reported when the map has no player start.
    Where m_mapAt;
    std::vector<MapRow> m_rows;
    // Filled at the start of Build; BuildPen copies its base records from here.
    std::vector<StageCell> m_defaults;
};

void Compiler::Parse(const StageSourceText& t) {
    // Each text starts outside any section, so a section left open at the end of one text does not
    // run on into the next.
    m_section = NONE;
    std::vector<std::string> lines;
    size_t start = 0;
    // The second condition lets an empty text yield one empty line, so m_last is set even then. A
    // newline at the end of the text adds no extra line.
    while (start < t.text.size() || (start == t.text.size() && start == 0)) {
        size_t nl = t.text.find('\n', start);
        if (nl == std::string::npos) nl = t.text.size();
        std::string line = t.text.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = nl + 1;
    }
    // A byte order mark would otherwise stand before the first '[' or '#' and hide it.
    if (!lines.empty() && lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0) lines[0].erase(0, 3);

    for (size_t i = 0; i < lines.size(); ++i) {
        Where at{&t.fileName, static_cast<int>(i + 1)};
        m_last = at;
        const std::string& line = lines[i];
        const std::string s = Trim(line);
        // Map rows are tested before comments and sections, because '#' and '[' may be map
        // characters. Only a line that is exactly [end] apart from outer blanks, or one that
        // begins with [input], closes the map; a [pen X] or [stage] after a map therefore needs
        // [end] first.
        if (m_section == MAP) {
            if (s == "[end]") {
                EndMap();
                m_section = NONE;
            } else if (s.compare(0, 7, "[input]") == 0) {
                EndMap();
                Header(s, at);
            } else {
                m_rows.push_back({at, line});
            }
            continue;
        }
        if (s.empty() || s[0] == '#') continue;
        if (s[0] == '[') {
            Header(s, at);
            continue;
        }
        if (m_section == INPUT) {
            InputLine(s, at);
            continue;
        }
        size_t eq = s.find('=');
        if (eq == std::string::npos) Fail(at, "expected 'key = value' or a [section]");
        std::vector<std::string> key = SplitWords(s.substr(0, eq));
        if (key.empty()) Fail(at, "a value without a key");
        std::string raw = Trim(s.substr(eq + 1));
        if (m_section == STAGE) StageKey(key, raw, at);
        else if (m_section == PEN) PenKey(key, raw, at);
        else Fail(at, "a setting outside any section (start with [stage], [pen X] or [map])");
    }
    // A map may run to the end of its text without [end].
    if (m_section == MAP) EndMap();
}

// Drops blank rows at the end so that empty lines before [end] or the end of the text do not add
// to the height. Blank rows above a filled one stay and keep their place.
void Compiler::EndMap() {
    while (!m_rows.empty() && Trim(m_rows.back().text).empty()) m_rows.pop_back();
}

// Opens the section that the following lines belong to. The pen form is handled first and takes
// its name by character length, so a multi-byte character is accepted; the closing ']' must follow
// that character at once.
void Compiler::Header(const std::string& s, const Where& at) {
    std::string rest;
    if (s.compare(0, 5, "[pen ") == 0) {
        size_t i = 5;
        while (i < s.size() && s[i] == ' ') ++i;
        if (i >= s.size() || s[i] == ']') Fail(at, "[pen X] needs its map character");
        size_t n = CharLen(s, i);
        if (n == 0) Fail(at, "the line is not UTF-8 text");
        std::string ch = s.substr(i, n);
        if (i + n >= s.size() || s[i + n] != ']') Fail(at, "a pen is named by one character: [pen X]");
        rest = Trim(s.substr(i + n + 1));
        if (!rest.empty() && rest[0] != '#') Fail(at, "text after the section name");
        if (ch == ".") Fail(at, "'.' is the empty cell and cannot be a pen");
        if (m_penOf.count(ch)) {
            const Where& first = m_pens[m_penOf[ch]].at;
            Fail(at, "pen " + Quote(ch) + " is defined twice (first at " + *first.file + ":" +
                         std::to_string(first.line) + ")");
        }
        // The index must be taken before emplace_back: the current size is the index the new pen
        // is about to get.
        m_penOf[ch] = m_pens.size();
        m_pens.emplace_back();
        m_pens.back().at = at;
        m_pens.back().ch = ch;
        ClearCell(m_pens.back().cell);
        m_section = PEN;
        return;
    }
    size_t close = s.find(']');
    if (close == std::string::npos) Fail(at, "a section name needs its closing ']'");
    const std::string name = s.substr(1, close - 1);
    rest = Trim(s.substr(close + 1));
    if (!rest.empty() && rest[0] != '#') Fail(at, "text after the section name");
    if (name == "stage") {
        if (m_bStage) Fail(at, "a second [stage] section");
        m_bStage = true;
        m_section = STAGE;
    } else if (name == "map") {
        if (m_bMap) Fail(at, "a second [map] section");
        m_bMap = true;
        m_mapAt = at;
        m_section = MAP;
    } else if (name == "input") {
        if (m_bInput) Fail(at, "a second [input] section");
        m_bInput = true;
        m_section = INPUT;
    } else if (name == "end") {
        Fail(at, "[end] without a [map]");
    } else {
        Fail(at, "unknown section " + Quote("[" + name + "]") + " (sections: [stage], [pen X], [map], [input])");
    }
}

// Tokens KEYS or KEYS*FRAMES: L R U D are the directions, 1-9 the buttons,
// '-' no key; a '#' ends the line.
void Compiler::InputLine(const std::string& line, const Where& at) {
    // The keys of one token are combined with OR, and the word is repeated for its frame count.
    // "R1*3" gives 2 | 1 << 16 = 65538 for three frames, and "-*10" gives ten frames of 0.
    std::string s = line;
    // Here a '#' needs no blank before it, unlike in values, because no key uses that character.
    if (size_t hash = s.find('#'); hash != std::string::npos) s.erase(hash);
    for (const std::string& tok : SplitWords(s)) {
        // Without a '*' the position is npos, and substr(0, npos) below takes the whole token.
        const size_t star = tok.find('*');
        const std::string keys = tok.substr(0, star);
        long long count = 1;
        if (star != std::string::npos && (!ParseInt(tok.substr(star + 1), count) || count < 1 || count > 1000000))
            Fail(at, "input " + Quote(tok) + ": the frame count after '*' must be 1 to 1000000");
        if (keys.empty()) Fail(at, "input " + Quote(tok) + " names no keys (use '-' for none)");
        uint32_t word = 0;
        for (char c : keys) {
            switch (c) {
            case '-': break;
            case 'L': word |= 1u; break;
            case 'R': word |= 2u; break;
            case 'U': word |= 4u; break;
            case 'D': word |= 8u; break;
            default:
                if (c >= '1' && c <= '9') {
                    // Button 1 sets bit 16 and button 9 bit 24, clear of the four direction bits.
                    word |= 1u << (16 + (c - '1'));
                    break;
                }
                Fail(at, "input " + Quote(tok) + ": keys are L R U D, buttons 1-9 or '-'");
            }
        }
        // The limit covers all input lines together and is tested before the frames are added, so
        // one long token cannot first allocate far beyond it.
        if (m_frameWords.size() + static_cast<size_t>(count) > 10000000)
            Fail(at, "the input is longer than 10000000 frames");
        m_frameWords.insert(m_frameWords.end(), static_cast<size_t>(count), word);
    }
}

void Compiler::StageKey(const std::vector<std::string>& key, const std::string& raw, const Where& at) {
    bool known = false;
    for (const char* k : kStageKeys) known = known || (key.size() == 1 && key[0] == k);
    if (!known) {
        std::string all;
        for (const char* k : kStageKeys) all += std::string(all.empty() ? "" : ", ") + k;
        std::string name;
        for (const std::string& k : key) name += (name.empty() ? "" : " ") + k;
        Fail(at, "unknown stage setting " + Quote(name) + " (settings: " + all + ")");
    }
    // m_settings is shared by all texts, so this also catches a key repeated in a later text.
    if (m_settings.count(key[0]))
        Fail(at, "stage setting " + Quote(key[0]) + " given twice (first at line " +
                     std::to_string(m_settings[key[0]].at.line) + ")");
    Value v = ParseValue(raw, at);
    // Setting does not record whether the value was quoted, so this has to be checked here.
    if (v.quoted && key[0] != "midi") Fail(at, "stage setting " + Quote(key[0]) + " takes no quoted text");
    m_settings[key[0]] = Setting{at, v.text};
}

// Handles four forms: "palette = N", "PART = N", "PART LABEL = value" and "PART page N LABEL =
// value". The [pen X] header adds a pen before it opens the section, so back() exists and is the
// pen these lines belong to. Parse has already refused an empty key.
void Compiler::PenKey(const std::vector<std::string>& key, const std::string& raw, const Where& at) {
    PenSource& pen = m_pens.back();
    auto partOf = [](const std::string& w) {
        for (int p = 0; p < 3; ++p)
            if (w == kPartNames[p]) return p;
        return -1;
    };
    auto number = [&](int lo, int hi) {
        Value v = ParseValue(raw, at);
        long long n = 0;
        if (v.quoted || !ParseInt(v.text, n)) Fail(at, "expected a number");
        if (n < lo || n > hi)
            Fail(at, Quote(key[0]) + " = " + v.text + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
        return static_cast<int>(n);
    };
    if (key.size() == 1 && key[0] == "palette") {
        if (pen.slot >= 0) Fail(at, "'palette' given twice for this pen");
        // Palette pen 0 cannot be replaced, so the range starts at 1.
        pen.slot = number(1, STAGE_PENS - 1);
        pen.slotAt = at;
        return;
    }
    const int part = partOf(key[0]);
    if (part < 0)
        Fail(at, "unknown pen setting " + Quote(key[0]) + " (a pen takes block, chara, item and palette)");
    if (key.size() == 1) {
        if (pen.base[part] >= 0) Fail(at, Quote(key[0]) + " given twice for this pen");
        pen.base[part] = number(0, STAGE_PENS - 1);
        pen.baseAt[part] = at;
        return;
    }
    Assign a;
    a.at = at;
    a.part = part;
    a.value = ParseValue(raw, at);
    // A second word "page" is taken as the start of an action page setting and never as a label;
    // with the wrong number of words it fails instead of being looked up.
    if (key[1] == "page") {
        long long page = 0;
        if (part == PART_BLOCK) Fail(at, "a block has no action pages");
        if (key.size() != 4) Fail(at, "expected '" + key[0] + " page N LABEL = value'");
        if (!ParseInt(key[2], page) || page < 1 || page > ACTION_PAGES)
            Fail(at, "action pages are numbered 1-" + std::to_string(ACTION_PAGES));
        a.page = static_cast<int>(page);
        a.label = key[3];
    } else {
        if (key.size() != 2) Fail(at, "expected '" + key[0] + " LABEL = value'");
        a.label = key[1];
    }
    pen.assigns.push_back(a);
}

// --- pens ---------------------------------------------------------------------

int ParamCount(int part, int page) {
    // A non-zero page selects the action parameters, which are the same for characters and items.
    if (page) return ACTION_PARAMS;
    return part == PART_BLOCK ? BLOCK_PARAMS : part == PART_CHARA ? CHARA_PARAMS : ITEM_PARAMS;
}
int KindOf(int part) { return part == PART_BLOCK ? PARAM_KIND_BLOCK : part == PART_CHARA ? PARAM_KIND_CHARA : PARAM_KIND_ITEM; }

// The base labels of a parameter (both columns where the table has two).
std::vector<const char*> BaseLabels(int part, int page, int a) {
    if (page) return {g_ActionParamInfo[a][0].szLabel, g_ActionParamInfo[a][1].szLabel};
    if (part == PART_BLOCK) return {g_BlockParamInfo[a].szLabel};
    if (part == PART_CHARA) return {g_CharaParamInfo[a][0].szLabel, g_CharaParamInfo[a][1].szLabel};
    return {g_ItemParamInfo[a].szLabel};
}

// Pages are numbered from 1 in the source and from 0 in the record. Page 0 means the base record
// and gives null. Blocks do not get past the first line, because PenKey refuses a page for them.
ActionPage* PageOf(int part, int page, StageCell& cell) {
    if (!page) return nullptr;
    return part == PART_CHARA ? &cell.m_Chara.m_Pages[page - 1] : &cell.m_Item.m_Pages[page - 1];
}

// The answer is worked out from the bytes the cell holds at the moment of the call. ResolveLabel
// asks while the pen is partly filled and the range check asks once it is complete, so the same
// parameter can be described differently each time.
void Compiler::ParamInfoOf(const Assign& a, int param, StageCell& cell, ParamInfo& info) {
    info = ParamInfo{};
    GetParamInfo(&info, param, a.page, KindOf(a.part), &cell.m_Block, &cell.m_Chara, &cell.m_Item,
                 PageOf(a.part, a.page, cell));
}

// Returns an address inside the given cell and sets code to the way the value is stored there;
// SetParamValue needs both.
void* Compiler::ParamAddr(const Assign& a, int param, StageCell& cell, int& code) {
    void* addr = nullptr;
    if (a.page) code = GetActionParamAddr(&addr, PageOf(a.part, a.page, cell), param);
    else if (a.part == PART_BLOCK) code = GetBlockParamAddr(&addr, &cell.m_Block, param);
    else if (a.part == PART_CHARA) code = GetCharaParamAddr(&addr, &cell.m_Chara, param);
    else code = GetItemParamAddr(&addr, &cell.m_Item, param);
    return addr;
}

// Finds the parameter number for a label, first among the fixed table labels and then among the
// labels that apply to the record as filled so far. Because of the second search, an assignment
// that changes what a later label means has to come before it in the source.
int Compiler::ResolveLabel(const Assign& a, StageCell& cell) {
    std::string name = a.label;
    long long nth = 0;
    // "speed#2" splits into "speed" and nth = 2, which selects found[1]. With no '#' nth stays 0,
    // and the label must then match exactly one parameter. A '#' as first character belongs to the
    // label.
    size_t hash = name.rfind('#');
    if (hash != std::string::npos && hash > 0) {
        if (!ParseInt(name.substr(hash + 1), nth) || nth < 1) Fail(a.at, "expected label#N with N from 1");
        name = name.substr(0, hash);
    }
    const std::string want = Unmarked(name);
    // Table matches come first in parameter order, followed by parameters found only by their
    // current label. The N in label#N counts in this order, so changing the searches changes what
    // existing sources mean.
    std::vector<int> found;
    const int count = ParamCount(a.part, a.page);
    for (int p = 0; p < count; ++p)
        for (const char* l : BaseLabels(a.part, a.page, p))
            if (UnmarkedCp932(l) == want) {
                found.push_back(p);
                break;
            }
    // The label the schema gives under the record's bytes as they stand.
    for (int p = 0; p < count; ++p) {
        ParamInfo info;
        ParamInfoOf(a, p, cell, info);
        if (UnmarkedCp932(info.szLabel) == want && std::find(found.begin(), found.end(), p) == found.end())
            found.push_back(p);
    }
    const std::string where = std::string(kPartNames[a.part]) + (a.page ? " page " + std::to_string(a.page) : "");
    if (found.empty()) Fail(a.at, where + " has no parameter labelled " + Quote(name));
    if (nth == 0 && found.size() > 1)
        Fail(a.at, "label " + Quote(name) + " names " + std::to_string(found.size()) + " parameters of " + where +
                       "; write " + name + "#1 to " + name + "#" + std::to_string(found.size()));
    if (nth > static_cast<long long>(found.size()))
        Fail(a.at, "label " + Quote(name) + " names only " + std::to_string(found.size()) + " parameter(s) of " +
                       where);
    return found[nth ? static_cast<size_t>(nth - 1) : 0];
}

// A number wins over a value name. Names from the table may be negative, while a PARAM_U8
// parameter is checked as 0 to 255, so a name with value -1 yields 255 there. Whether the value is
// in range is left to the last step of BuildPen.
int Compiler::ValueOf(const Assign& a, int param, int code) {
    if (a.value.quoted) Fail(a.at, "a number or a value name is expected, not a quoted text");
    long long n = 0;
    if (ParseInt(a.value.text, n)) return static_cast<int>(n);
    const std::string want = Unmarked(a.value.text);
    // A value made only of markup characters is empty here and would match a table name that is
    // also empty once stripped.
    if (!want.empty()) {
        const ValueName* names = GetValueNames(KindOf(a.part), a.page, param);
        for (const ValueName* v = names; v && v->szName; ++v)
            if (UnmarkedCp932(v->szName) == want) return code == PARAM_U8 && v->nValue < 0 ? v->nValue + 256 : v->nValue;
    }
    Fail(a.at, Quote(a.value.text) + " is neither a number nor a value name of " + Quote(a.label));
}

// Works in a fixed order: copy the base records, apply the assignments as written, fill in
// dependent defaults, then check ranges. Defaults and ranges follow from other bytes of the
// record, so checking earlier would judge a value against a half-filled pen. m_defaults must
// already be filled.
void Compiler::BuildPen(PenSource& pen) {
    StageCell& cell = pen.cell;
    ClearCell(cell);
    // A base of 0 and one not given (-1) both leave the part as ClearCell made it.
    if (pen.base[PART_BLOCK] > 0) cell.m_Block = m_defaults[static_cast<size_t>(pen.base[PART_BLOCK])].m_Block;
    if (pen.base[PART_CHARA] > 0) cell.m_Chara = m_defaults[static_cast<size_t>(pen.base[PART_CHARA])].m_Chara;
    if (pen.base[PART_ITEM] > 0) cell.m_Item = m_defaults[static_cast<size_t>(pen.base[PART_ITEM])].m_Item;
    // Reads the record at each call, so a part counts as absent also when the chosen default pen
    // has nothing in it, or when an assignment set the deciding number to 0.
    auto present = [&](int part) {
        return part == PART_BLOCK ? cell.m_Block.m_nBlockNo != 0
               : part == PART_CHARA ? cell.m_Chara.m_nGraphic != 0
                                    : cell.m_Item.m_nItemNo != 0;
    };

    // Assignments in order; values are checked once the record is complete.
    struct Checked {
        const Assign* a;
        int param;
        int value;
    };
    std::vector<Checked> checks;
    // Keyed by parameter number and not by label, so two spellings of one parameter, such as a
    // label with and without #N, are caught as a repeat. It also tells setDefault which parameters
    // to leave alone.
    std::set<std::tuple<int, int, int>> given; // part, page, parameter
    bool facingGiven = false, pauseGiven = false;
    for (const Assign& a : pen.assigns) {
        if (!present(a.part))
            Fail(a.at, std::string("the pen has no ") + kPartNames[a.part] + ": give '" + kPartNames[a.part] +
                           " = N' (a pen of the default palette) first");
        // 'facing' and 'pause' are written to their fields directly, without the parameter tables.
        // They never enter the given set, so each needs its own flag to detect a repeat.
        if (a.part == PART_CHARA && a.page == 0 && a.label == "facing") {
            if (facingGiven) Fail(a.at, "'facing' given twice for this pen");
            facingGiven = true;
            if (a.value.text == "right" && !a.value.quoted) cell.m_Chara.m_nFacing = 1;
            else if (a.value.text == "left" && !a.value.quoted) cell.m_Chara.m_nFacing = 0;
            else Fail(a.at, "facing is 'right' or 'left'");
            continue;
        }
        if (a.part == PART_ITEM && a.page == 0 && a.label == "pause") {
            if (pauseGiven) Fail(a.at, "'pause' given twice for this pen");
            pauseGiven = true;
            long long n = 0;
            if (a.value.quoted || !ParseInt(a.value.text, n) || n < 0 || n > 1) Fail(a.at, "pause is 0 or 1");
            cell.m_Item.m_bPause = static_cast<int8_t>(n);
            continue;
        }
        // 'message' stands for the text parameter and skips the label search, but still goes
        // through the check for repeats below.
        int param = (a.part == PART_ITEM && a.page == 0 && a.label == "message") ? ITEM_PARAM_TEXT
                                                                                : ResolveLabel(a, cell);
        if (!given.insert({a.part, a.page, param}).second) Fail(a.at, Quote(a.label) + " given twice for this pen");
        int code = 0;
        void* addr = ParamAddr(a, param, cell, code);
        if (code == PARAM_TEXT) {
            if (!a.value.quoted) Fail(a.at, "the message is a quoted text: message = \"...\"");
            std::string text;
            std::string withBreaks;
            for (char c : a.value.text) {
                if (c == '\n') withBreaks += "\r\n"; // line breaks as the message dialog stores them
                else withBreaks.push_back(c);
            }
            if (!host::text::Utf8ToCp932(withBreaks, text)) Fail(a.at, "the message holds a character without a CP932 form");
            // The length is counted after conversion, with the closing NUL: a line break takes two
            // bytes, and so does a two-byte character.
            if (text.size() + 1 > static_cast<size_t>(ITEM_TEXT_MAX))
                Fail(a.at, "the message is longer than " + std::to_string(ITEM_TEXT_MAX - 1) + " bytes");
            SetItemText(cell.m_Item, text.c_str(), static_cast<int>(text.size() + 1));
            continue;
        }
        const int value = ValueOf(a, param, code);
        // Accepts both signed and unsigned byte values for now, so that nothing wraps when stored.
        // The true range is checked when the record is complete.
        if (value < -128 || value > 255)
            Fail(a.at, Quote(a.label) + " = " + a.value.text + " does not fit in a byte");
        SetParamValue(addr, value, code);
        // Keeps the number as written. Read back from a signed byte, 200 would appear as -56 and
        // could pass a range it does not belong to.
        checks.push_back({&a, param, value});
    }

    // Parameters not given take the defaults that follow from the bytes given.
    auto setDefault = [&](int part, int page, int param) {
        if (given.count({part, page, param})) return;
        Assign probe;
        probe.part = part;
        probe.page = page;
        ParamInfo info;
        ParamInfoOf(probe, param, cell, info);
        int code = 0;
        void* addr = ParamAddr(probe, param, cell, code);
        if (addr && code != PARAM_TEXT) SetParamValue(addr, info.nDef, code);
    };
    // Only the parameters listed here are reset for the base records; the others keep the bytes
    // copied from the default palette pen unless the source sets them. The defaults go in one
    // after another, so each is worked out with the earlier ones in place.
    if (present(PART_BLOCK)) setDefault(PART_BLOCK, 0, 7);
    if (present(PART_CHARA)) {
        for (int p = 13; p <= 19; ++p) setDefault(PART_CHARA, 0, p);
        setDefault(PART_CHARA, 0, 22);
    }
    for (int part : {PART_CHARA, PART_ITEM}) {
        if (!present(part)) continue;
        for (int page = 1; page <= ACTION_PAGES; ++page) {
            // Only pages with at least one assignment are filled with defaults. A page the source
            // does not mention stays as the default pen had it.
            bool touched = false;
            for (const auto& g : given) touched = touched || (std::get<0>(g) == part && std::get<1>(g) == page);
            if (!touched) continue;
            for (int p = 0; p <= 22; ++p) setDefault(part, page, p);
        }
    }

    // A value that was acceptable when its line was applied can still fail here, because a later
    // line may have changed the range.
    for (const Checked& c : checks) {
        ParamInfo info;
        ParamInfoOf(*c.a, c.param, cell, info);
        int code = 0;
        ParamAddr(*c.a, c.param, cell, code);
        int lo = info.nMin, hi = info.nMax;
        // The limits are read as unsigned to match the storage, so a limit of -1 becomes 255.
        if (code == PARAM_U8) {
            lo = static_cast<uint8_t>(info.nMin);
            hi = static_cast<uint8_t>(info.nMax);
        }
        // Where the default is PARAM_UNCHANGED that value is allowed too, although it may lie
        // outside the limits.
        const bool unchanged = info.nDef == PARAM_UNCHANGED && c.value == PARAM_UNCHANGED;
        if ((c.value < lo || c.value > hi) && !unchanged) {
            std::string range = std::to_string(lo) + ".." + std::to_string(hi);
            if (info.nDef == PARAM_UNCHANGED) range += " or -127 (unchanged)";
            Fail(c.a->at, Quote(c.a->label) + " = " + c.a->value.text + " is outside its range " + range +
                              (lo == 0 && hi == 0 ? " (the parameter does not apply here)" : ""));
        }
    }
}

// --- header and map ---------------------------------------------------------------

int Compiler::IntSetting(const char* key, int def, int lo, int hi, const char* word, int wordValue) {
    // A missing key gives def, and the special word gives wordValue; neither is checked against lo
    // and hi, which limit written numbers only and are both included.
    auto it = m_settings.find(key);
    if (it == m_settings.end()) return def;
    const Setting& s = it->second;
    if (word && s.value == word) return wordValue;
    long long n = 0;
    if (!ParseInt(s.value, n))
        Fail(s.at, std::string(key) + " expects a number" + (word ? std::string(" or '") + word + "'" : ""));
    if (n < lo || n > hi)
        Fail(s.at, std::string(key) + " = " + s.value + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return static_cast<int>(n);
}

// Expects a width already rounded up to a power of two. The header starts from InitNewStageHeader,
// so switches, scroll limits, music and gravity keep its values when not set, while settings read
// through IntSetting take the defaults given here.
void Compiler::BuildHeader(StageHeader& h, int width, int height) {
    InitNewStageHeader(&h);
    h.m_nWidth = width;
    h.m_nWidthPx = width * 32;
    // Finds the exponent of the width, 6 for 64 columns. Build uses it to find the start of a row,
    // which works only for an exact power of two.
    int shift = 0;
    while ((1 << shift) < width) ++shift;
    h.m_nWidthShift = shift;
    h.m_nHeight = height;
    h.m_nHeightPx = height * 32;
    h.m_nBackNo = IntSetting("background", 0, 0, 9);
    // 'none' and a missing setting both give 601, one more than the longest time limit of 600.
    h.m_nTime = IntSetting("time", 601, 1, 601, "none", 601);
    h.m_nScrollX = IntSetting("scroll-x", 0, -120, 121, "fixed", 121);
    h.m_nScrollY = IntSetting("scroll-y", 0, -120, 121, "fixed", 121);
    h.m_nFrameRate = IntSetting("frame-rate", 60, 30, 120);

    if (auto it = m_settings.find("switches"); it != m_settings.end()) {
        // The list replaces the whole mask instead of adding to it: "1 3" gives 1 | 4 = 5. The
        // word none is accepted only on its own.
        h.m_dwSwitch = 0;
        const std::vector<std::string> words = SplitWords(it->second.value);
        if (!(words.size() == 1 && words[0] == "none"))
            for (const std::string& w : words) {
                long long n = 0;
                if (!ParseInt(w, n) || n < 1 || n > 32)
                    Fail(it->second.at, "switches lists switch numbers 1-32 (or none), not " + Quote(w));
                h.m_dwSwitch |= uint32_t(1) << (n - 1);
            }
    }
    // Both numbers must be given. The upper bound follows from the final stage size: a map 40
    // columns wide becomes 64, so scroll-limit-x may go up to 44. Without the key the header keeps
    // its values.
    auto limits = [&](const char* key, int maxValue, int32_t& lo, int32_t& hi) {
        auto it = m_settings.find(key);
        if (it == m_settings.end()) return;
        const std::vector<std::string> words = SplitWords(it->second.value);
        long long v[2] = {0, 0};
        if (words.size() != 2 || !ParseInt(words[0], v[0]) || !ParseInt(words[1], v[1]))
            Fail(it->second.at, std::string(key) + " expects two numbers: the smallest and the largest");
        for (long long x : v)
            if (x < -1 || x > maxValue)
                Fail(it->second.at, std::string(key) + ": " + std::to_string(x) + " is outside -1.." +
                                        std::to_string(maxValue) + " for this stage size");
        lo = static_cast<int32_t>(v[0]);
        hi = static_cast<int32_t>(v[1]);
    };
    limits("scroll-limit-x", width - 20, h.m_nScrollMinX, h.m_nScrollMaxX);
    limits("scroll-limit-y", height - 15, h.m_nScrollMinY, h.m_nScrollMaxY);

    if (auto it = m_settings.find("midi"); it != m_settings.end()) {
        std::string path;
        if (!host::text::Utf8ToCp932(it->second.value, path)) Fail(it->second.at, "the music path has a character without a CP932 form");
        // A path of exactly MIDI_PATH_SIZE bytes is refused too, because the field needs room for
        // the NUL that the memset below leaves after the path.
        if (path.size() >= MIDI_PATH_SIZE)
            Fail(it->second.at, "the music path is longer than " + std::to_string(MIDI_PATH_SIZE - 1) + " bytes");
        std::memset(h.m_szMidi, 0, sizeof h.m_szMidi);
        std::memcpy(h.m_szMidi, path.data(), path.size());
    }
    if (auto it = m_settings.find("gravity"); it != m_settings.end()) {
        const std::string& s = it->second.value;
        char* end = nullptr;
        errno = 0;
        double g = s.empty() ? NAN : std::strtod(s.c_str(), &end);
        // The empty case comes first because end is still null then and *end must not be read.
        // After strtod, *end is non-zero when text follows the number.
        if (s.empty() || errno || *end || !std::isfinite(g)) Fail(it->second.at, "gravity expects a number such as 0.4");
        if (g < 0.1 || g > 0.8) Fail(it->second.at, "gravity = " + s + " is outside 0.1..0.8");
        h.m_dGravity = g;
    }
    SetHitLevel(&h, IntSetting("hit-level", 10, 1, 19));
}

void Compiler::Build(StageModel& out) {
    if (!m_bMap) Fail(m_last, "the source has no [map]");
    NameTable names[3];
    MakeDefaultPalette(&m_defaults, &names[0], &names[1], &names[2]);
    // Pens are built from the untouched default palette before any of them is placed in the table.
    // A pen that takes palette slot 5 therefore does not change what "block = 5" means in another
    // pen.
    for (PenSource& pen : m_pens) BuildPen(pen);

    // The pen table: the default palette with the pens the source places in it.
    std::vector<StageCell> table = m_defaults;
    // Remembers which pen took each slot, so that a second claim can name the first.
    std::map<int, const PenSource*> slots;
    for (const PenSource& pen : m_pens) {
        if (pen.slot < 0) continue;
        if (slots.count(pen.slot))
            Fail(pen.slotAt, "palette pen " + std::to_string(pen.slot) + " is already taken by pen " +
                                 Quote(slots[pen.slot]->ch));
        slots[pen.slot] = &pen;
        // The parts the pen gives replace those of the slot; the rest stay.
        StageCell& slot = table[static_cast<size_t>(pen.slot)];
        // The test is >= 0 because a base of 0 counts as given: "block = 0" empties the slot's
        // block.
        if (pen.base[PART_BLOCK] >= 0) slot.m_Block = pen.cell.m_Block;
        if (pen.base[PART_CHARA] >= 0) slot.m_Chara = pen.cell.m_Chara;
        if (pen.base[PART_ITEM] >= 0) slot.m_Item = pen.cell.m_Item;
    }

    // Size: the longest row and the row count, or the given values.
    std::vector<std::vector<std::string>> grid;
    size_t columns = 0;
    for (const MapRow& r : m_rows) {
        grid.push_back(SplitChars(r.text, r.at));
        columns = std::max(columns, grid.back().size());
    }
    // Clamped before the cast so that a huge row cannot overflow int. 513 stands for any width
    // over the limit, and one of the branches below replaces or refuses it.
    int width = static_cast<int>(std::min<size_t>(columns, 513));
    if (m_settings.count("width")) {
        width = IntSetting("width", 32, 1, 512);
        for (size_t i = 0; i < grid.size(); ++i)
            if (grid[i].size() > static_cast<size_t>(width))
                Fail(m_rows[i].at, "the row has " + std::to_string(grid[i].size()) + " cells, more than width = " +
                                       std::to_string(width));
    } else if (columns > 512) {
        for (size_t i = 0; i < grid.size(); ++i)
            if (grid[i].size() > 512) Fail(m_rows[i].at, "the row has more than 512 cells");
    }
    // Rounds up to a power of two from 32, as rows are addressed by a shift: 33 columns give 64
    // and 512 stays 512. This applies to a given width as well, and the extra columns are empty.
    int w = 32;
    while (w < width) w <<= 1;
    // A map of fewer than 15 rows is filled up to 15 with empty rows below.
    int height = std::max<int>(15, static_cast<int>(std::min<size_t>(grid.size(), 513)));
    if (m_settings.count("height")) {
        height = IntSetting("height", 15, 15, 512);
        // m_rows[height] is the first row too many, so the message points at that line.
        if (grid.size() > static_cast<size_t>(height))
            Fail(m_rows[static_cast<size_t>(height)].at, "the map has " + std::to_string(grid.size()) +
                                                               " rows, more than height = " + std::to_string(height));
    } else if (grid.size() > 512) {
        Fail(m_rows[512].at, "the map has more than 512 rows");
    }

    StageHeader h{};
    BuildHeader(h, w, height);

    std::vector<StageCell> cells(static_cast<size_t>(w) * static_cast<size_t>(height));
    // Every cell is cleared first, because short rows, rounded-up columns and added rows are not
    // touched by the loop below.
    for (StageCell& c : cells) ClearCell(c);
    int starts = 0;
    for (size_t y = 0; y < grid.size(); ++y)
        for (size_t x = 0; x < grid[y].size(); ++x) {
            const std::string& ch = grid[y][x];
            if (ch == "." || ch == " ") continue;
            auto it = m_penOf.find(ch);
            if (it == m_penOf.end())
                Fail(m_rows[y].at, "no pen " + Quote(ch) + " (column " + std::to_string(x + 1) + "); define it with [pen " +
                                       ch + "]");
            // With 32 columns the shift is 5, so x = 3, y = 2 lands at 3 + 64 = 67.
            StageCell& cell = cells[x + (y << h.m_nWidthShift)];
            cell = m_pens[it->second].cell;
            // The increment stands last in the condition, so it runs only for cells that are
            // player starts. The second one fails at its own row.
            if (cell.m_Chara.m_nKind == 1 && cell.m_Chara.m_nGraphic != 0 && ++starts > 1)
                Fail(m_rows[y].at, "a second player start (column " + std::to_string(x + 1) +
                                       "); a stage has exactly one");
        }
    if (starts == 0) Fail(m_mapAt, "the map holds no player start (a pen with 'chara = 1')");

    StageModel model;
    std::memcpy(model.version, g_szVersion, 4);
    model.pens.swap(table);
    model.header = h;
    model.cells.swap(cells);
    // A replay holds one word per logic sub-step: each frame's word repeated.
    if (m_bInput) {
        model.bHasWords = true;
        // Valid only after BuildHeader, which sets up the header that m_nSubSteps is read from.
        // With three sub-steps, frames L and R become L L L R R R.
        model.words.reserve(m_frameWords.size() * static_cast<size_t>(h.m_nSubSteps));
        for (uint32_t w : m_frameWords)
            model.words.insert(model.words.end(), static_cast<size_t>(h.m_nSubSteps), static_cast<int32_t>(w));
    }
    out = std::move(model);
}

} // namespace

bool CompileStageSources(const std::vector<StageSourceText>& texts, StageModel& out, std::string& err) {
    err.clear();
    try {
        // A new Compiler for each call, so nothing carries over from one compile to the next.
        Compiler c;
        for (const StageSourceText& t : texts) c.Parse(t);
        c.Build(out);
        return true;
    } catch (const SourceError& e) {
        // The file pointer is null only when no text was parsed at all; the message then starts
        // with "(source):0".
        err = (e.at.file ? *e.at.file : std::string("(source)")) + ":" + std::to_string(e.at.line) + ": " + e.text;
    } catch (const std::bad_alloc&) {
        err = "out of memory while compiling the stage source";
    }
    return false;
}

bool CompileStageSource(const std::string& text, const std::string& fileName, StageModel& out, std::string& err) {
    return CompileStageSources({StageSourceText{fileName, text}}, out, err);
}

bool WriteStageModelFile(const StageModel& model, const char* cp932OutPath, std::string& err) {
    stage::ByteWriter w;
    // Passing no input buffer makes this a stage file, so words from an [input] section are not
    // written.
    BuildStageFile(w, model.header, model.cells, model.pens, model.blockNames, model.charaNames, model.itemNames,
                   nullptr);
    if (!stage::WriteWholeFile(cp932OutPath, w.Data())) {
        err = "cannot write " + host::text::Cp932ToUtf8(cp932OutPath);
        return false;
    }
    return true;
}

bool WriteReplayModelFile(const StageModel& model, const char* cp932OutPath, std::string& err) {
    ReplayBuffer inputs;
    // The words are copied into a buffer because its presence is what makes BuildStageFile write a
    // replay. bHasWords is not looked at: a model without [input] gives a replay with no words.
    inputs.m_Words = model.words;
    stage::ByteWriter w;
    BuildStageFile(w, model.header, model.cells, model.pens, model.blockNames, model.charaNames, model.itemNames,
                   &inputs);
    if (!stage::WriteWholeFile(cp932OutPath, w.Data())) {
        err = "cannot write " + host::text::Cp932ToUtf8(cp932OutPath);
        return false;
    }
    return true;
}

bool WriteStageSourceFile(const std::string& text, const std::string& fileName, const char* cp932OutPath,
                          std::string& err) {
    StageModel model;
    // The file is written only after the compile succeeded, so a faulty source leaves an existing
    // output file alone. err comes from whichever step failed.
    return CompileStageSource(text, fileName, model, err) && WriteStageModelFile(model, cp932OutPath, err);
}
