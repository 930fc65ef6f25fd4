// A scratch folder that is the current folder while the object lives.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class TempFolder {
public:
    explicit TempFolder(const std::string& tag) {
        old_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() / (tag + "_" + std::to_string(getpid()) + "_" + std::to_string(++count_));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
        // The single-instance lock lives in the user's runtime folder: give
        // each run its own, so tests running side by side do not refuse each other.
        const char* run = std::getenv("XDG_RUNTIME_DIR");
        hadRun_ = run != nullptr;
        if (run) oldRun_ = run;
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    ~TempFolder() {
        if (hadRun_) ::setenv("XDG_RUNTIME_DIR", oldRun_.c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return dir_; }

    void Write(const std::string& rel, const std::string& bytes) const {
        auto p = dir_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& rel) const {
        std::ifstream in(dir_ / rel, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& rel) const { return std::filesystem::exists(dir_ / rel); }
    void Remove(const std::string& rel) const { std::filesystem::remove_all(dir_ / rel); }

private:
    static inline int count_ = 0;
    std::filesystem::path old_, dir_;
    bool hadRun_ = false;
    std::string oldRun_;
};

// A copy of the game folder (with the program unless left out), without the
// logs a run there leaves behind.
inline void CopyGameFolder(const std::filesystem::path& from, const std::filesystem::path& to, bool withProgram = true) {
    std::filesystem::create_directories(to);
    for (const auto& e : std::filesystem::directory_iterator(from)) {
        const auto name = e.path().filename().string();
        if (name == "Report.txt" || name == "Debug_Game.txt" || (name == "game" && !withProgram)) continue;
        std::filesystem::copy(e.path(), to / name, std::filesystem::copy_options::recursive);
    }
}
