/*
 * Edits file paths held in MAX_PATH buffers: makes them relative to the current directory, strips
 * the directory, and swaps, extracts or decorates the extension. The scans step over two-byte
 * CP932 characters whole, because a second byte can have the same value as a backslash or a
 * letter. Work is bounded by MAX_PATH, and a result that would not fit with its terminator is
 * refused.
 */
#include "platform/util/pathutil.h"

#include <cstring>
#include <string>
#include <vector>

#include "host/fs/path.h"
#include "host/text/cp932.h"

namespace {

size_t BoundedLen(const char* s) { return s ? strnlen(s, MAX_PATH) : 0; }

// Position of the last c (a single-byte character) in s[0..n), or npos.
size_t LastChar(const char* s, size_t n, char c) {
    size_t found = std::string::npos;
    for (size_t i = 0; i < n; ++i) {
        // A lead byte that ends the string has no partner and is compared as a single byte.
        if (host::text::IsCp932Lead(static_cast<unsigned char>(s[i])) && i + 1 < n) {
            ++i;
            continue;
        }
        if (s[i] == c) found = i;
    }
    return found;
}

std::vector<std::string> Components(const std::string& p) {
    std::vector<std::string> out;
    std::string cur;
    for (size_t i = 0; i < p.size(); ++i) {
        if (host::text::IsCp932Lead(static_cast<unsigned char>(p[i])) && i + 1 < p.size()) {
            cur += p[i];
            cur += p[++i];
        } else if (p[i] == '\\') {
            // Empty pieces are dropped, so leading, doubled and trailing backslashes add no
            // component.
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += p[i];
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

bool SameComponent(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Two-byte characters must match exactly; folding their second byte like a letter would
        // make different characters equal. Only single-byte a to z ignore case.
        if (host::text::IsCp932Lead(x) && i + 1 < a.size()) {
            if (x != y || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Rooted at this file system's top ('\'); a drive letter or a network
// name is another drive.
bool Rooted(const std::string& p) { return !p.empty() && p[0] == '\\' && (p.size() < 2 || p[1] != '\\'); }

} // namespace

// Needs a buffer of MAX_PATH bytes, since the result can be longer than the input. On false the
// path is unchanged.
bool GetRelativePath(char* path) {
    std::string from;
    if (!path || !host::fs::GetCurrentDir(from)) return false;
    size_t n = BoundedLen(path);
    if (n >= MAX_PATH) return false;
    std::string to(path, n);
    if (!Rooted(from) || !Rooted(to)) return false;
    std::vector<std::string> a = Components(from), b = Components(to);
    if (b.empty()) return false;
    // The last component of the target is never counted as common, so the file name always stays
    // in the result. From "\game\save" to "\game\wave\a.wav" one component is shared, giving
    // "..\wave\a.wav"; from "\game" the result is ".\wave\a.wav".
    size_t common = 0;
    while (common < a.size() && common + 1 < b.size() && SameComponent(a[common], b[common])) ++common;
    std::string rel;
    if (common == a.size()) rel = ".\\";
    for (size_t i = common; i < a.size(); ++i) rel += "..\\";
    for (size_t i = common; i < b.size(); ++i) {
        rel += b[i];
        if (i + 1 < b.size()) rel += '\\';
    }
    if (rel.size() >= MAX_PATH) return false;
    std::memcpy(path, rel.c_str(), rel.size() + 1);
    return true;
}

void StripDirectory(char* path) {
    if (!path) return;
    size_t n = BoundedLen(path);
    size_t slash = LastChar(path, n, '\\');
    if (slash == std::string::npos) return;
    // For "a\bc" n is 4 and slash is 1, so 3 bytes move: "bc" and its terminator.
    std::memmove(path, path + slash + 1, n - slash); // with the terminator
    path[n - slash - 1] = 0;
}

bool ChangeExtension(char* dst, const char* src, const char* ext) {
    size_t n = BoundedLen(src);
    if (n >= MAX_PATH) {
        dst[0] = 0;
        return false;
    }
    // A memmove, so dst may be the same buffer as src.
    std::memmove(dst, src, n);
    dst[n] = 0;
    size_t dot = LastChar(dst, n, '.');
    // Without a dot the answer is false, but dst already holds the copy of src.
    if (dot == std::string::npos) return false;
    if (!ext) {
        dst[dot] = 0;
        return true;
    }
    // ext comes without its dot, as the old one is kept: "a.txt" with "bak" gives "a.bak".
    size_t e = BoundedLen(ext);
    if (dot + 1 + e >= MAX_PATH) return false; // keeps the plain copy
    std::memcpy(dst + dot + 1, ext, e);
    dst[dot + 1 + e] = 0;
    return true;
}

bool GetExtension(char* dst, const char* src) {
    size_t n = BoundedLen(src);
    if (n >= MAX_PATH) return false;
    size_t dot = LastChar(src, n, '.');
    if (dot == std::string::npos) return false;
    std::memmove(dst, src + dot + 1, n - dot - 1);
    dst[n - dot - 1] = 0;
    return true;
}

// "map.dat" with 1 and 2 gives "map_12.dat". x and y must each be 0 to 9 to come out as digits.
// The name is built in a separate string, so dst may be src.
bool MakeVariantFileName(char* dst, const char* src, int x, int y) {
    size_t n = BoundedLen(src);
    if (n >= MAX_PATH) return false;
    std::string s(src, n);
    size_t dot = LastChar(s.c_str(), n, '.');
    if (dot == std::string::npos) return false;
    if (n - dot - 1 > 31) return false; // the extension's work buffer holds 31 characters
    std::string out = s.substr(0, dot) + '_' + static_cast<char>('0' + x) + static_cast<char>('0' + y) + s.substr(dot);
    if (out.size() >= MAX_PATH) return false;
    std::memcpy(dst, out.c_str(), out.size() + 1);
    return true;
}
