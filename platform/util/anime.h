// The frame-counted animation pattern player every actor uses.
#pragma once

#include <cstdint>

struct AnimeCell {
    int32_t nValue;  // the value shown, or a code: -1 hold, -2 loop, -3 jump
    int32_t nFrames; // steps shown; for a jump, the pattern to start
    int32_t nFlag;   // not read by the player
};

constexpr int32_t ANIME_HOLD = -1;
constexpr int32_t ANIME_LOOP = -2;
constexpr int32_t ANIME_JUMP = -3;

struct Anime {
    int32_t nCell;
    int32_t nCount;
    const AnimeCell* const* lpTable; // patterns by number
    int32_t nPattern;
    // Patterns in lpTable, when known: a pattern number outside it is
    // refused (0: unknown, only null entries are refused).
    int32_t nPatterns;
};

void Anime_Set(Anime* anime, int32_t pattern);
int32_t Anime_GetPattern(const Anime* anime);
int32_t Anime_Step(Anime* anime);
int32_t Anime_Get(const Anime* anime);
int32_t Anime_PeekNext(const Anime* anime);
