// Recording and playback of the input words, one per logic sub-step, the
// slide of the current play into the previous-play buffer, and the replay
// dialogs: saving by F1/F2 during play and opening from the title.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_globals.h"
#include "app/shell_services.h"
#include "host/fs/path.h"
#include "play/play_scene.h"
#include "stage/replay_buffer.h"
#include "stage/stage_file.h"

void ReplayBuffer::Record(const InputState* input) {
    // Steps taken while the measured rate has stalled are not recorded.
    if (!g_lpPlayScene || g_lpPlayScene->m_nFps <= 5 || !input) return;
    if (m_nCursor < 0) m_nCursor = 0;
    m_Words.resize(static_cast<size_t>(m_nCursor) + 1);
    m_Words[static_cast<size_t>(m_nCursor)] = static_cast<int32_t>(InputWord(*input));
    m_nCursor += 1;
}

int ReplayBuffer::Play(InputState* input) {
    if (m_nCursor < 0 || static_cast<size_t>(m_nCursor) >= m_Words.size()) return 1;
    const uint32_t w = static_cast<uint32_t>(m_Words[static_cast<size_t>(m_nCursor)]);
    input->wDir = static_cast<uint16_t>(w & 0xFFFFu);
    input->wButton = static_cast<uint16_t>(w >> 16);
    m_nCursor += 1;
    return 0;
}

void ReplayBuffer::Slide(const ReplayBuffer* source) {
    if (source == this) return;
    // What the copy must allocate: the source's words beyond what this
    // buffer can already hold.
    const size_t have = m_Words.capacity();
    const size_t want = source->m_Words.size();
    const uint64_t need = want > have ? static_cast<uint64_t>(want - have) * 4u : 0u;
    const uint64_t remain = GetRemainMemory();
    if (remain < need) {
        m_Words.clear();
        m_Words.shrink_to_fit();
        m_nCursor = 0;
        static const std::string msg = Cp932("メモリ不足により、リプレイのスライドに失敗！");
        DebugBoxF("%s\nGetRemainMemory() = %" PRIu64 " nNeed = %" PRIu64, msg.c_str(), remain, need);
        return;
    }
    m_Words = source->m_Words;
    m_nCursor = source->m_nCursor;
}

namespace {

// The held state of F1 and F2 at the last check: a save opens only on the
// frame its key goes down.
bool g_bF1Held = false;
bool g_bF2Held = false;

// The proposed name of a replay of the stage at stagePath: its file part
// with the replay extension, numbered _00 to _88 with the first number not
// yet taken in the replay folder (the last, _88, when all are). Empty when
// the name does not fit a path buffer.
void ProposeReplayName(char* name, const char* stagePath, const char* ext) {
    name[0] = 0;
    char file[MAX_PATH];
    const size_t n = strnlen(stagePath, MAX_PATH);
    if (n >= MAX_PATH) return;
    std::memcpy(file, stagePath, n + 1);
    // The file part first, so a dot in a folder name is not taken for the
    // extension; a file part without one gets the replay extension added.
    StripDirectory(file);
    char renamed[MAX_PATH];
    if (!ChangeExtension(renamed, file, ext)) {
        const int len = std::snprintf(renamed, sizeof renamed, "%s.%s", file, ext);
        if (len < 0 || len >= MAX_PATH) return;
    }
    char base[MAX_PATH];
    const int len = std::snprintf(base, sizeof base, "user_data\\rpl7\\%s", renamed);
    if (len < 0 || len >= MAX_PATH) return;
    char found[MAX_PATH];
    std::memcpy(found, base, static_cast<size_t>(len) + 1);
    char variant[MAX_PATH];
    bool bFree = false;
    for (int x = 0; x <= 8 && !bFree; ++x)
        for (int y = 0; y <= 8 && !bFree; ++y) {
            if (!MakeVariantFileName(variant, base, x, y)) continue;
            std::memcpy(found, variant, std::strlen(variant) + 1);
            bFree = !host::fs::FileExists(found);
        }
    StripDirectory(found);
    std::memcpy(name, found, std::strlen(found) + 1);
}

} // namespace

int ReplaySaveDialog(char* out, const char* stagePath) {
    char ext[32];
    std::snprintf(ext, sizeof ext, "rpl7k%s", g_szVersion);
    char name[MAX_PATH] = {};
    if (stagePath && stagePath[0]) ProposeReplayName(name, stagePath, ext);
    std::memcpy(out, name, MAX_PATH);

    // "label\0patterns\0\0"
    std::string filter = std::string("ReplayFile ( *.") + ext + " )";
    filter.push_back('\0');
    filter += std::string("*.") + ext;
    filter.push_back('\0');
    filter.push_back('\0');
    static const std::string title = Cp932("保存先のファイルの選択");

    DDSetDialogMode(1);
    const int chosen = SaveFileDialog(g_hWnd, out, "user_data\\rpl7\\", title.c_str(), filter.c_str(), ext, 1);
    DDSetDialogMode(0);
    return chosen ? 1 : 0;
}

int ReplayQuickSave() {
    const bool f1 = KeyDown(VK_F1);
    const bool f2 = KeyDown(VK_F2);
    const bool f1Down = f1 && !g_bF1Held;
    const bool f2Down = f2 && !g_bF2Held;
    g_bF1Held = f1;
    g_bF2Held = f2;
    if (g_nGameMode == GAMEMODE_REPLAY) return 0;

    ReplayBuffer* buffer = nullptr;
    if (f1Down)
        buffer = &g_ReplayNow;
    else if (f2Down)
        buffer = &g_ReplayPrev;
    else
        return 0;
    if (buffer->m_Words.empty()) {
        PlaySe(SOUND_ERROR);
        return 0;
    }

    PlaySe(SOUND_DECIDE);
    char path[MAX_PATH] = {};
    if (ReplaySaveDialog(path, g_szPlayFile))
        SaveStageFile(&g_StageHeader, &g_StageCells, &g_PartsTable, &g_szBlockNames, &g_szCharaNames,
                      &g_szItemNames, buffer, path);

    // A key still held as the dialog closes does not open it again.
    g_bF1Held = KeyDown(VK_F1);
    g_bF2Held = KeyDown(VK_F2);
    // The time spent in the dialog is no stall of play: without a fresh
    // count the meter could read 5 or less for the next second, and words
    // would go unrecorded that playback then lacks.
    RestartFPSCount();
    return 1;
}

int ReplayOpenDialog(char* out) {
    DDSetDialogMode(1);
    static const std::string title = Cp932("読み込むファイルの選択");
    static const char filter[] = "ReplayFile ( *.rpl7k*;*.rpl7_* )\0*.rpl7k*;*.rpl7_*\0";
    char buf[MAX_PATH] = {};
    if (!OpenFileDialog(g_hWnd, buf, "user_data\\rpl7", title.c_str(), filter, "rpl7k*;rpl7_*")) {
        DDSetDialogMode(0);
        return 0;
    }
    if (!GetRelativePath(buf)) {
        static const std::string msg =
            Cp932("ゲーム本体が存在するドライブとは異なるドライブからはファイルをロードできません！");
        ErrBoxF("%s", msg.c_str());
        DDSetDialogMode(0);
        return 0;
    }
    std::memcpy(out, buf, MAX_PATH);
    DDSetDialogMode(0);
    return 1;
}
