// Plays a stage's [input] (or a replay file) in replay mode on the headless
// host and prints where the player is, for writing a stage's input runs:
//
//   replay_trace [--every N] [--max FRAMES] [--words] [--capture FRAME OUT.png]
//                SOURCE... | FILE.rpl7k421
//
// SOURCE... are compiled as one source (shared pens first). Every N play
// frames (and whenever the life changes) a line gives the frame, the
// player's left/top edge in stage pixels, speeds, life and contacts; the
// last line tells how the play ended. --words prints the replay's words as
// [input] tokens. --capture writes the picture after that play frame at half
// size. Exit status 0 when the stage was cleared. REPLAY_GAME_DIR
// names the game folder to copy (default: the build's).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "stage/stage_file.h"
#include "stage/stage_source.h"
#include "host/text/cp932.h"
#include "tests/play/replay_runner.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    int every = 0, maxFrames = 20000;
    bool words = false;
    int captureAt = -1;
    std::string captureOut;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--every") && i + 1 < argc) every = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--max") && i + 1 < argc) maxFrames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--words")) words = true;
        else if (!std::strcmp(argv[i], "--capture") && i + 2 < argc) {
            captureAt = std::atoi(argv[++i]);
            captureOut = fs::absolute(argv[++i]).string();
        }
        else files.push_back(fs::absolute(argv[i]).string());
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: replay_trace [--every N] [--max FRAMES] [--words] SOURCE... | FILE.rpl7k421\n");
        return 2;
    }
    // REPLAY_GAME_DIR names another game folder than the build's.
    const char* gameDir = std::getenv("REPLAY_GAME_DIR");
    replayrun::GameCopy dir(gameDir && *gameDir ? gameDir : GAME_DIR_PATH, replayrun::Ini(0, 0));
    fs::path replay;
    StageModel model;
    if (files.size() == 1 && fs::path(files[0]).extension().string().rfind(".rpl7", 0) == 0) {
        replay = files[0];
    } else {
        std::vector<StageSourceText> texts;
        for (const std::string& f : files) {
            std::ifstream in(f, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "cannot read %s\n", f.c_str());
                return 2;
            }
            texts.push_back({fs::path(f).filename().string(),
                             std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
        }
        std::string err;
        if (!CompileStageSources(texts, model, err)) {
            std::fprintf(stderr, "%s\n", err.c_str());
            return 2;
        }
        if (!model.bHasWords) {
            std::fprintf(stderr, "the source has no [input]\n");
            return 2;
        }
        replay = dir.Path() / "user_data" / "rpl7" / "trace.rpl7k421";
        fs::create_directories(replay.parent_path());
        if (!WriteReplayModelFile(model, host::text::Utf8ToCp932(replay.string()).c_str(), err)) {
            std::fprintf(stderr, "%s\n", err.c_str());
            return 2;
        }
    }

    replayrun::Program run;
    std::string err;
    if (!run.OpenReplay(replay, err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 2;
    }
    if (words) std::printf("%s\n", replayrun::InputTokens(g_ReplayNow.m_Words, g_StageHeader.m_nSubSteps).c_str());
    int life = g_Player.m_nLife;
    auto line = [](int f) {
        std::printf("frame %5d  x %7.1f y %6.1f  vx %6.2f vy %6.2f  life %3d  %s%s%s%s%s\n", f, replayrun::StageX(),
                    replayrun::StageY(), g_Player.m_dVX * g_StageHeader.m_nSubSteps,
                    g_Player.m_dVY * g_StageHeader.m_nSubSteps, g_Player.m_nLife, g_Player.m_bContactB ? "floor " : "",
                    g_Player.m_bContactT ? "ceiling " : "", g_Player.m_bContactL ? "left " : "",
                    g_Player.m_bContactR ? "right " : "", g_Player.m_bFly ? "flying" : "");
    };
    const replayrun::Outcome o = run.RunToEnd(maxFrames, [&](int f) {
        if ((every > 0 && f % every == 0) || g_Player.m_nLife != life) line(f);
        if (f == captureAt) {
            // Each pixel of the half-size picture is the mean of its four.
            const std::vector<uint32_t>& p = run.Picture();
            std::vector<uint32_t> half(320 * 240);
            for (int y = 0; y < 240 && p.size() >= 640u * 480u; ++y)
                for (int x = 0; x < 320; ++x) {
                    uint32_t sum[3] = {};
                    for (int k = 0; k < 4; ++k) {
                        const uint32_t c = p[static_cast<size_t>(2 * y + k / 2) * 640 + 2 * x + k % 2];
                        for (int ch = 0; ch < 3; ++ch) sum[ch] += (c >> (8 * ch)) & 0xFF;
                    }
                    half[static_cast<size_t>(y) * 320 + x] = (sum[0] / 4) | ((sum[1] / 4) << 8) | ((sum[2] / 4) << 16);
                }
            if (!host::headless::WritePng(captureOut, half.data(), 320, 240))
                std::fprintf(stderr, "cannot write %s\n", captureOut.c_str());
        }
        life = g_Player.m_nLife;
    });
    std::printf("%s (%d words for %d frames of %d sub-steps)\n", o.text.c_str(),
                static_cast<int>(g_ReplayNow.m_Words.size()),
                static_cast<int>(g_ReplayNow.m_Words.size() / std::max(1, g_StageHeader.m_nSubSteps)),
                g_StageHeader.m_nSubSteps);
    return o.end == replayrun::End::Clear ? 0 : 1;
}
