/*
 * Edits a CP932 byte string around a caret held as a byte offset. Cp932CharLen sets the step of
 * the scans, so a double-byte character or a CR LF pair is crossed and erased as one unit. Typed
 * characters and line breaks go through InsertBytes, which refuses what passes the limit, while
 * SetText and SetLimit cut the text instead. Lines are worked out afresh from the text, so edits
 * have no line table to update.
 */
#include "host/ui/textedit.h"

#include "host/text/cp932.h"

namespace host::ui {

// pos must be a character boundary: a trail byte can have the value of a lead byte and would be
// misread. Returns 0 at or past the end.
size_t Cp932CharLen(std::string_view s, size_t pos) {
    if (pos >= s.size()) return 0;
    unsigned char b = static_cast<unsigned char>(s[pos]);
    if (pos + 1 < s.size()) {
        if (host::text::IsCp932Lead(b)) return 2;
        if (b == '\r' && s[pos + 1] == '\n') return 2;
    }
    return 1;
}

size_t Cp932FitPrefix(std::string_view s, size_t maxBytes) {
    size_t pos = 0;
    while (pos < s.size()) {
        size_t n = Cp932CharLen(s, pos);
        if (pos + n > maxBytes) break;
        pos += n;
    }
    return pos;
}

bool Utf8CharToCp932(std::string_view utf8Char, std::string& out) {
    out.clear();
    if (!host::text::Utf8ToCp932(utf8Char, out)) return false;
    return !out.empty();
}

void TextBuffer::SetLimit(size_t bytes) {
    limit_ = bytes;
    if (text_.size() > limit_) text_.resize(Cp932FitPrefix(text_, limit_));
    // The cut may have left the caret past the end.
    SetCaret(caret_);
}

void TextBuffer::SetText(std::string_view cp932) {
    text_.assign(cp932.substr(0, Cp932FitPrefix(cp932, limit_)));
    caret_ = text_.size();
}

// Scans from the start because a byte near pos does not show by itself whether it is a lead or a
// trail.
void TextBuffer::SetCaret(size_t pos) {
    if (pos >= text_.size()) { caret_ = text_.size(); return; }
    size_t p = 0;
    while (p < text_.size()) {
        size_t n = Cp932CharLen(text_, p);
        if (p + n > pos) break;
        p += n;
    }
    caret_ = p;
}

size_t TextBuffer::Prev(size_t pos) const {
    size_t p = 0, last = 0;
    while (p < text_.size() && p < pos) {
        last = p;
        p += Cp932CharLen(text_, p);
    }
    return last;
}

size_t TextBuffer::Next(size_t pos) const {
    if (pos >= text_.size()) return text_.size();
    return pos + Cp932CharLen(text_, pos);
}

bool TextBuffer::InsertBytes(std::string_view bytes) {
    if (text_.size() + bytes.size() > limit_) return false;
    text_.insert(caret_, bytes);
    caret_ += bytes.size();
    return true;
}

// Goes on after a refusal: with one byte free, a double-byte character is refused but a later
// ASCII letter still goes in.
bool TextBuffer::Type(std::string_view utf8) {
    bool all = true;
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        // The lead byte's top bits give the sequence length: 0xE3 >> 4 is 14, so 3 bytes.
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        if (i + n > utf8.size()) n = utf8.size() - i;
        std::string_view ch = utf8.substr(i, n);
        i += n;
        if (b < 0x20 || b == 0x7F) continue;
        std::string enc;
        if (!Utf8CharToCp932(ch, enc) || !InsertBytes(enc)) all = false;
    }
    return all;
}

bool TextBuffer::NewLine() {
    if (!multi_) return false;
    return InsertBytes("\r\n");
}

void TextBuffer::Backspace() {
    if (caret_ == 0) return;
    size_t p = Prev(caret_);
    text_.erase(p, caret_ - p);
    caret_ = p;
}

void TextBuffer::Delete() {
    if (caret_ >= text_.size()) return;
    text_.erase(caret_, Cp932CharLen(text_, caret_));
}

void TextBuffer::Left() { caret_ = Prev(caret_); }
void TextBuffer::Right() { caret_ = Next(caret_); }

std::vector<TextLine> TextBuffer::Lines() const {
    std::vector<TextLine> lines;
    size_t start = 0, p = 0;
    while (p < text_.size()) {
        size_t n = Cp932CharLen(text_, p);
        if (multi_ && n == 2 && text_[p] == '\r' && text_[p + 1] == '\n') {
            lines.push_back({start, p - start});
            start = p + 2;
        }
        p += n;
    }
    // Added even when empty, so there is at least one line, which LineOfCaret, Home and End rely
    // on; "ab\r\n" gives {0, 2} and {4, 0}.
    lines.push_back({start, text_.size() - start});
    return lines;
}

size_t TextBuffer::LineOfCaret() const {
    auto lines = Lines();
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (caret_ <= lines[i].start + lines[i].len) return i;
    return lines.size() - 1;
}

void TextBuffer::Home() { caret_ = Lines()[LineOfCaret()].start; }

void TextBuffer::End() {
    auto l = Lines()[LineOfCaret()];
    caret_ = l.start + l.len;
}

} // namespace host::ui
