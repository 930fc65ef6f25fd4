// Plays a replay file in the real program loop on the headless host, from
// the title's replay entry, in a scratch copy of the game folder, and tells
// how the play ended: the shipped-replay test, the replay benchmark and the
// trace tool share it. No test framework: results come back as values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/game.h"
#include "app/scene_manager.h"
#include "app/title_scene.h"
#include "host/core/headless.h"
#include "host/ui/provider.h"
#include "play/play_scene.h"
#include "play/player.h"
#include "platform/util/timing.h"
#include "tests/app/temp_folder.h"
#include "tests/driver/driver.h"

namespace replayrun {

// A copy of the game folder (the generated assets) as the current folder.
class GameCopy : public TempFolder {
public:
    GameCopy(const std::filesystem::path& gameDir, const std::string& ini) : TempFolder("replay") {
        CopyGameFolder(gameDir, Path(), false);
        Write("System.ini", ini);
    }
};

// System.ini for a drawing mode: Direct3D 0/1, colour depth (0: the
// desktop's in a window), in a window or full screen.
inline std::string Ini(int d3d, int bpp, int window = 1) {
    return "Direct3D=" + std::to_string(d3d) + "\nWindow=" + std::to_string(window) + "\nBpp=" + std::to_string(bpp) +
           "\nVSync=2\nReserved=0\nFPS=0\nFirst=0\n";
}

enum class End { Running, Clear, Died, WordsEnded, Message, Left, Stuck };

struct Outcome {
    End end = End::Running;
    int frame = 0;      // play frames counted by the scene
    double x = 0, y = 0; // the player's left and top edge in stage pixels
    std::string text;    // what happened, for messages
};

inline const char* EndName(End e) {
    switch (e) {
    case End::Running: return "still running";
    case End::Clear: return "cleared";
    case End::Died: return "the player died";
    case End::WordsEnded: return "the words ended before the clear";
    case End::Message: return "a message window waits for a key";
    case End::Left: return "the play scene ended";
    case End::Stuck: return "the program stopped";
    }
    return "?";
}

inline PlayScene* Scene() { return g_SceneManager.m_lpPlay; }

inline double StageX() { return Scene() ? g_Player.m_dX - 32.0 * Scene()->m_ScrollX.nPad : g_Player.m_dX; }
inline double StageY() { return Scene() ? g_Player.m_dY - 32.0 * Scene()->m_ScrollY.nPad : g_Player.m_dY; }

// The program started on the headless host; closed when the object goes.
class Program {
public:
    Program() : session_(host::headless::Script{}) {
        host::ui::InstallUiDialogs();
        host::ui::ClearAskedDialogs();
        ResetFrameTiming();
        g_nScene = g_nNextScene = g_nPrevScene = g_nGameMode = g_bTestPlay = 0;
        g_SceneManager.m_nFileMenuRow = g_SceneManager.m_nListRow = 0;
    }
    ~Program() {
        if (!running_) return;
        host::PostMessage(WM_CLOSE);
        for (int i = 0; i < 10000 && running_; ++i) running_ = MessageLoopStep(&exit_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    host::headless::Script& Script() { return session_.Script(); }
    uint64_t FrameNumber() { return session_.Host().FrameNumber(); }
    bool Running() const { return running_; }
    // The last presented frame, 640 x 480 XRGB.
    const std::vector<uint32_t>& Picture() { return session_.Host().LastFrame(); }

    bool Start() { return running_ = StartUp(1, &exit_); }
    // Steps the loop until one more frame was presented.
    bool RunFrame() {
        const uint64_t want = FrameNumber() + 1;
        for (int i = 0; running_ && FrameNumber() < want && i < 100; ++i) running_ = MessageLoopStep(&exit_);
        return running_ && FrameNumber() >= want;
    }
    bool RunFrames(int n) {
        for (int i = 0; i < n; ++i)
            if (!RunFrame()) return false;
        return true;
    }
    // Holds a key for the first frame still to come, runs it and one more.
    bool Press(int vk) {
        const uint64_t f = FrameNumber() + 2;
        Script().Hold(vk, f, f);
        while (FrameNumber() < f + 1)
            if (!RunFrame()) return false;
        return true;
    }

    // From start-up through the title's replay entry, answering its file
    // dialog with the replay at absPath, to the first frame of play.
    bool OpenReplay(const std::filesystem::path& absPath, std::string& err) {
        Script().AnswerFile(absPath.string());
        if (!Start()) return (err = "start-up ended the program"), false;
        for (int i = 0; i < 200 && !(g_SceneManager.m_lpTitle && g_SceneManager.m_lpTitle->m_nPhase == 1); ++i)
            if (!RunFrame()) return (err = "the program ended on the title"), false;
        TitleScene* title = g_SceneManager.m_lpTitle;
        if (!title || title->m_nPhase != 1) return (err = "the title menu did not come up"), false;
        for (int i = 0; i < 10 && title->m_nEntryMode[g_Cursor.nY] != GAMEMODE_REPLAY; ++i)
            if (!Press(VK_DOWN)) return (err = "the program ended on the title"), false;
        if (title->m_nEntryMode[g_Cursor.nY] != GAMEMODE_REPLAY)
            return (err = "the cursor did not reach the replay entry"), false;
        if (!Press('Z')) return (err = "the program ended on the title"), false;
        for (int i = 0; i < 600 && !(g_nScene == SCENE_PLAY && Scene() && Scene()->m_nState == PLAYSTATE_PLAY); ++i)
            if (!RunFrame()) return (err = "the program ended loading the replay"), false;
        if (g_nScene != SCENE_PLAY || !Scene() || g_nGameMode != GAMEMODE_REPLAY)
            return (err = "the replay did not start"), false;
        if (Scene()->m_nState != PLAYSTATE_PLAY) return (err = "the replay did not reach its play"), false;
        return true;
    }

    // Runs the replay on from its first frame of play until it clears, the
    // player dies, the words end or maxFrames frames passed. onFrame is called
    // after every presented frame of play.
    template <typename F>
    Outcome RunToEnd(int maxFrames, F onFrame) {
        Outcome o;
        for (int i = 0; i <= maxFrames; ++i) {
            PlayScene* s = Scene();
            if (g_nScene != SCENE_PLAY || !s) {
                o.end = End::Left;
                break;
            }
            o.frame = s->m_nFrame;
            o.x = StageX();
            o.y = StageY();
            if (s->m_nState == PLAYSTATE_TALLY || s->m_nState == PLAYSTATE_CLEAR) {
                o.end = End::Clear;
                break;
            }
            if (g_Player.m_bFinished || g_Player.m_nLife <= 0) {
                o.end = End::Died;
                break;
            }
            if (s->m_nState == PLAYSTATE_MESSAGE) {
                o.end = End::Message;
                break;
            }
            if (s->m_nState == PLAYSTATE_FADEOUT || s->m_nState == PLAYSTATE_INTRO ||
                s->m_nState == PLAYSTATE_GAMEOVER) {
                o.end = End::WordsEnded;
                break;
            }
            if (i == maxFrames) break;
            if (!RunFrame()) {
                o.end = End::Stuck;
                break;
            }
            if (Scene() && Scene()->m_nState == PLAYSTATE_PLAY) onFrame(Scene()->m_nFrame);
        }
        std::ostringstream t;
        t << EndName(o.end) << " on play frame " << o.frame << " with the player at (" << static_cast<int>(o.x)
          << ", " << static_cast<int>(o.y) << ")";
        o.text = t.str();
        return o;
    }

private:
    testdriver::HeadlessSession session_;
    bool running_ = false;
    int exit_ = -1;
};

// The words of a replay as [input] tokens, one word per drawn frame (every
// subSteps-th word), runs joined with '*'.
inline std::string InputTokens(const std::vector<int32_t>& words, int subSteps) {
    if (subSteps < 1) subSteps = 1;
    std::ostringstream out;
    auto name = [](uint32_t w) {
        std::string s;
        if (w & 1u) s += 'L';
        if (w & 2u) s += 'R';
        if (w & 4u) s += 'U';
        if (w & 8u) s += 'D';
        for (int b = 0; b < 9; ++b)
            if (w & (1u << (16 + b))) s += static_cast<char>('1' + b);
        return s.empty() ? std::string("-") : s;
    };
    size_t i = 0;
    int onLine = 0;
    while (i < words.size()) {
        const uint32_t w = static_cast<uint32_t>(words[i]);
        size_t n = 0;
        while (i < words.size() && static_cast<uint32_t>(words[i]) == w) {
            i += static_cast<size_t>(subSteps);
            ++n;
        }
        out << name(w);
        if (n > 1) out << '*' << n;
        out << (++onLine % 10 == 0 ? "\n" : " ");
    }
    return out.str();
}

} // namespace replayrun
