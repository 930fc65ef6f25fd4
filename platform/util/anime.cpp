/*
 * Plays patterns of timed cells: Anime_Set picks a pattern and rewinds it, Anime_Step advances it
 * one step and gives the value to show, and the getters read without advancing. The position lives
 * in the caller's Anime, so a pattern must be set before stepping. Without a usable pattern the
 * value is 0.
 */
#include "platform/util/anime.h"

#include "platform/log/log.h"

namespace {

bool PatternExists(const Anime* a, int32_t pattern) {
    if (!a->lpTable || pattern < 0) return false;
    if (a->nPatterns > 0 && pattern >= a->nPatterns) return false;
    return a->lpTable[pattern] != nullptr;
}

const AnimeCell* Current(const Anime* a) {
    if (!PatternExists(a, a->nPattern)) return nullptr;
    return &a->lpTable[a->nPattern][a->nCell];
}

} // namespace

void Anime_Set(Anime* anime, int32_t pattern) {
    if (anime->lpTable && !PatternExists(anime, pattern)) {
        // A pattern outside the table: start pattern 0 instead.
        DebugLogF("Anime_Set pattern %d out of table", pattern);
        pattern = 0;
    }
    anime->nPattern = pattern;
    anime->nCell = 0;
    anime->nCount = 0;
}

int32_t Anime_GetPattern(const Anime* anime) { return anime->nPattern; }

int32_t Anime_Step(Anime* anime) {
    const AnimeCell* cell = Current(anime);
    if (!cell) return 0;
    if (++anime->nCount >= cell->nFrames) {
        anime->nCount = 0;
        // No cell count is checked, so each pattern must end in a hold, loop or jump code.
        ++anime->nCell;
        const AnimeCell& next = anime->lpTable[anime->nPattern][anime->nCell];
        switch (next.nValue) {
        case ANIME_JUMP:
            Anime_Set(anime, next.nFrames);
            break;
        case ANIME_LOOP:
            anime->nCell = 0;
            break;
        case ANIME_HOLD:
            // Back on the last real cell with the count at 0, so it is held again for its nFrames.
            anime->nCell -= 1;
            break;
        default:
            break;
        }
    }
    cell = Current(anime);
    return cell ? cell->nValue : 0;
}

int32_t Anime_Get(const Anime* anime) {
    const AnimeCell* cell = Current(anime);
    return cell ? cell->nValue : 0;
}

int32_t Anime_PeekNext(const Anime* anime) {
    const AnimeCell* cell = Current(anime);
    if (!cell) return 0;
    if (anime->nCount + 1 < cell->nFrames) return cell->nValue;
    // The next cell's raw value, which can be a control code such as -2.
    return cell[1].nValue;
}
