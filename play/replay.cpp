// Recording and playback of the input words, one per logic sub-step, and
// the slide of the current play into the previous-play buffer.
#include <cinttypes>
#include <string>

#include "app/links.h"
#include "play/play_scene.h"
#include "stage/replay_buffer.h"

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
