// Shared helpers of the stage tests: a temporary current folder, captured
// message boxes and close requests, and small stages to save and load.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "stage/model.h"
#include "stage/records.h"
#include "stage/stage_sys.h"

namespace stagetest {

inline std::vector<std::string>& Messages() {
    static std::vector<std::string> m;
    return m;
}
inline int& Closes() {
    static int n = 0;
    return n;
}

// Runs each test in a fresh temporary folder with user_data\ and its
// subfolders, and records message boxes instead of showing them.
class StageDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = std::filesystem::current_path();
        char tmpl[] = "/tmp/stage_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        std::filesystem::current_path(m_dir);
        for (const char* d : {"user_data", "user_data/plt7", "user_data/stg7", "user_data/rpl7", "data"})
            std::filesystem::create_directories(d);
        Messages().clear();
        Closes() = 0;
        stage::SetMessageSink([](const std::string& s) { Messages().push_back(s); });
        stage::SetCloseSink([] { ++Closes(); });
    }
    void TearDown() override {
        stage::SetMessageSink(nullptr);
        stage::SetCloseSink(nullptr);
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_dir);
    }
    std::filesystem::path m_old, m_dir;
};

inline std::vector<uint8_t> ReadBytes(const std::string& hostPath) {
    std::ifstream f(hostPath, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
inline void WriteBytes(const std::string& hostPath, const std::vector<uint8_t>& b) {
    std::ofstream f(hostPath, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A whole stage model held apart from the globals.
struct Stage {
    StageHeader header{};
    std::vector<StageCell> map, pens, undo;
    NameTable blockNames{}, charaNames{}, itemNames{};

    Stage() {
        MakeDefaultPalette(&pens, &blockNames, &charaNames, &itemNames);
        std::vector<StageCell> keep = g_PartsTable;
        g_PartsTable = pens;
        NewStage(&header, &map, &undo);
        g_PartsTable = keep;
    }
    StageCell& At(int x, int y) { return map[static_cast<size_t>(x + (y << header.m_nWidthShift))]; }
};

inline void SetText(ItemDef& item, const std::string& s) { SetItemText(item, s.c_str(), static_cast<int>(s.size() + 1)); }

} // namespace stagetest
