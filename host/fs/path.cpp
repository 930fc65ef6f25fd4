// Game paths (CP932, '\', any letter case) to host paths (UTF-8, '/', exact case).
#include "host/fs/path.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/text/cp932.h"

namespace host::fs {
namespace {

bool Exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// The entry of dir whose name matches name ignoring ASCII case; the exact
// name wins, then the first match in name order (so the choice is stable).
bool FindNoCase(const std::string& dir, const std::string& name, std::string& found) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool any = false;
    while (dirent* e = ::readdir(d)) {
        if (EqualsNoCase(name, e->d_name)) {
            std::string candidate = e->d_name;
            if (!any || candidate < found) found = candidate;
            any = true;
        }
    }
    ::closedir(d);
    return any;
}

} // namespace

std::string ToHostPath(std::string_view cp932Path) {
    // UTF-8 never uses 0x5C inside a multi-byte character, so after the
    // conversion every backslash is a separator.
    std::string utf8 = host::text::Cp932ToUtf8(cp932Path);
    for (char& c : utf8)
        if (c == '\\') c = '/';
    if (utf8.empty() || Exists(utf8)) return utf8;

    // Walk the components, matching each one without case where the exact
    // name is missing. Components after the first miss are kept as given.
    std::string result;
    size_t pos = 0;
    if (utf8[0] == '/') {
        result = "/";
        pos = 1;
    }
    bool matching = true;
    while (pos <= utf8.size()) {
        size_t slash = utf8.find('/', pos);
        if (slash == std::string::npos) slash = utf8.size();
        std::string comp = utf8.substr(pos, slash - pos);
        bool last = slash >= utf8.size();
        if (!comp.empty()) {
            std::string next = result + comp;
            if (matching && comp != "." && comp != ".." && !Exists(next)) {
                std::string found;
                std::string dir = result.empty() ? "." : result;
                if (FindNoCase(dir, comp, found)) next = result + found;
                else matching = false;
            }
            result = next;
            if (!last) result += '/';
        } else if (!last && !result.empty() && result.back() != '/') {
            result += '/';
        }
        pos = slash + 1;
    }
    return result;
}

bool ToGamePath(std::string_view hostPath, std::string& cp932Out) {
    bool ok = host::text::Utf8ToCp932(hostPath, cp932Out);
    // '/' (0x2F) is never a CP932 trail byte (those start at 0x40).
    for (char& c : cp932Out)
        if (c == '/') c = '\\';
    return ok;
}

FILE* OpenFile(std::string_view cp932Path, const char* mode) {
    std::string p = ToHostPath(cp932Path);
    if (p.empty()) return nullptr;
    return std::fopen(p.c_str(), mode);
}

bool FileExists(std::string_view cp932Path) {
    std::string p = ToHostPath(cp932Path);
    return !p.empty() && Exists(p);
}

FILE* OpenRegularFileForRead(std::string_view cp932Path) {
    std::string p = ToHostPath(cp932Path);
    if (p.empty()) return nullptr;
    // O_NONBLOCK so a FIFO cannot stall the open; checked on the open
    // descriptor so the file cannot be swapped between check and use.
    int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

bool WriteFileAtomic(std::string_view cp932Path, const void* data, size_t size) {
    std::string target = ToHostPath(cp932Path);
    if (target.empty()) return false;
    std::string tmp = target + ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool GetCurrentDir(std::string& cp932Out) {
    std::vector<char> buf(4096);
    if (!::getcwd(buf.data(), buf.size())) return false;
    return ToGamePath(buf.data(), cp932Out);
}

bool ChangeToProgramFolder(std::string& error) {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0 || static_cast<size_t>(n) >= buf.size() - 1) {
        error = "cannot find the program's folder";
        return false;
    }
    std::string exe(buf.data(), static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    const std::string dir = slash == 0 ? "/" : exe.substr(0, slash);
    if (slash == std::string::npos || ::chdir(dir.c_str()) != 0) {
        error = "cannot enter " + dir + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace host::fs
