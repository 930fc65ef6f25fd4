// The scene of the play unit tests: the camera axes and the padded block map
// of a 32 x 15 stage (64 x 35 cells, all empty), as stage set-up makes them.
#pragma once

#include "play/play_scene.h"

namespace playtest {

// With bPlaceView the view stands on the stage's top-left corner; without,
// both origins stay at 0.
inline void SetUpSmallStage(PlayScene* s, bool bPlaceView = true) {
    ScrollAxis& x = s->m_ScrollX;
    x.nAxis = 0;
    x.nView = 640;
    x.nPad = 16;
    x.nPaddedPx = 2048;
    x.nPaddedCells = 64;
    x.nPaddedShift = 6;
    x.nStageMin = x.nMin = 512;
    x.nStageMax = x.nMax = 1536;
    ScrollAxis& y = s->m_ScrollY;
    y.nAxis = 1;
    y.nView = 480;
    y.nPad = 10;
    y.nPaddedPx = 1120;
    y.nPaddedCells = 35;
    y.nStageMin = y.nMin = 320;
    y.nStageMax = y.nMax = 800;
    if (bPlaceView) {
        x.dPos = 512;
        y.dPos = 320;
    }
    g_BlockMap.assign(64 * 35, BlockDef{});
}

} // namespace playtest
