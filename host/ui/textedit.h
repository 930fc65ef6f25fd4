// The text of an edit field: CP932 bytes, as the game stores them, with a
// caret and a limit in bytes. The caret never stands inside a double-byte
// character or between the CR and LF of a line break.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace host::ui {

// Length of the character starting at pos: 2 for a double-byte character or
// a CR LF pair, else 1 (a lead byte at the very end counts as one).
size_t Cp932CharLen(std::string_view s, size_t pos);
// The longest prefix of s of at most maxBytes that ends on a character boundary.
size_t Cp932FitPrefix(std::string_view s, size_t maxBytes);
// Converts one UTF-8 character to CP932; false when CP932 has no form for it.
bool Utf8CharToCp932(std::string_view utf8Char, std::string& out);

struct TextLine {
    size_t start = 0;  // byte offset of the line's first character
    size_t len = 0;    // bytes, without the line break
};

class TextBuffer {
public:
    TextBuffer(bool multiLine, size_t limitBytes) : multi_(multiLine), limit_(limitBytes) {}

    bool MultiLine() const { return multi_; }
    size_t Limit() const { return limit_; }
    void SetLimit(size_t bytes);
    // Replaces the text (cut at a character boundary to the limit); caret at the end.
    void SetText(std::string_view cp932);
    const std::string& Text() const { return text_; }
    size_t Caret() const { return caret_; }
    void SetCaret(size_t pos);  // moved back onto a character boundary

    // Typed text: each character CP932 cannot hold, or that would pass the
    // limit, is refused (false when anything was refused). Control
    // characters are dropped.
    bool Type(std::string_view utf8);
    bool NewLine();  // multi-line only: CR LF
    void Backspace();
    void Delete();
    void Left();
    void Right();
    void Home();  // start of the caret's line
    void End();   // end of the caret's line

    std::vector<TextLine> Lines() const;
    size_t LineOfCaret() const;
    // Character boundaries: the one before pos (0 at 0), the one after (size at size).
    size_t Prev(size_t pos) const;
    size_t Next(size_t pos) const;

private:
    bool InsertBytes(std::string_view bytes);
    bool multi_;
    size_t limit_;
    std::string text_;
    size_t caret_ = 0;
};

} // namespace host::ui
