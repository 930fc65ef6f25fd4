// A recorded play: the input words, one per logic sub-step, and the cursor of
// the next word to play back (or the place of the next word recorded).
#pragma once

#include <cstdint>
#include <vector>

struct InputState;

class ReplayBuffer {
public:
    ReplayBuffer() = default;

    // One logic sub-step of the play: nothing while the play scene's
    // measured rate is 5 or less; else the word list is cut to cursor + 1
    // words and the input word stored at the cursor.
    void Record(const InputState* input);
    // Puts the word at the cursor into the input's direction and button
    // bits; 1 when the replay has ended.
    int Play(InputState* input);
    // Copies the source into this buffer, under a free-memory test.
    void Slide(const ReplayBuffer* source);

    std::vector<int32_t> m_Words;
    int m_nCursor = 0;
};

extern ReplayBuffer g_ReplayNow;  // the current play, or the replay being played
extern ReplayBuffer g_ReplayPrev; // the play before the last stage set-up
