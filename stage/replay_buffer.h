// A recorded play: the input words, one per logic sub-step, and the cursor of
// the next word to play back (or the place of the next word recorded).
#pragma once

#include <cstdint>
#include <vector>

class ReplayBuffer {
public:
    ReplayBuffer() = default;

    std::vector<int32_t> m_Words;
    int m_nCursor = 0;
};

extern ReplayBuffer g_ReplayNow;  // the current play, or the replay being played
extern ReplayBuffer g_ReplayPrev; // the play before the last stage set-up
