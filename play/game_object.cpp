/*
 * Keeps an actor's box, its scale, movement and block tests consistent around one source of truth:
 * the top left corner in m_dX and m_dY. The right and bottom edges and the four edge cells are
 * derived from it in ClampX and ClampY, so code that writes a position must clamp afterwards, as
 * the move and scale methods do. Block, stage and screen tests read those derived values, while
 * IsInReach reads the sprite's screen rectangle and needs CalcScreenRect first. Scroll ranges come
 * from g_lpPlayScene, which may be null, and speed limits and sub-steps from g_StageHeader.
 */
#include "play/game_object.h"

#include <cmath>

#include "platform/gfx/gfx.h"
#include "play/play_math.h"
#include "play/play_scene.h"

using play::CellOf;
using play::Trunc;

namespace {

// A scale as sizes and anchors apply it: below 1 counts as 1, so no size
// turns zero or negative.
int AppliedScale(int scale) { return scale < 1 ? 1 : scale; }

// A block-map cell by index, bounds-tested; an empty map gives a zero cell.
const BlockDef& MapCell(int index) {
    static const BlockDef kEmpty{};
    if (g_BlockMap.empty()) {
        LogOutOfRange();
        return kEmpty;
    }
    return CheckedAt(g_BlockMap, index);
}

constexpr double kPi = 3.14159265358979323846;

} // namespace

GameObject::GameObject() {}

void GameObject::Setup(int kind, int serial, int team, int image, const AnimeCell* const* patterns, int nPatterns,
                       int firstPattern, int bOffX, int bOffY, int bW, int bH, int bDrawW, int bDrawH, int facing,
                       int moveType, int scale) {
    m_nKind = kind;
    m_nSerial = serial;
    m_nTeam = team;
    m_Sprite.nImage = image;
    m_Sprite.anime.lpTable = patterns;
    m_Sprite.anime.nPatterns = nPatterns;
    Anime_Set(&m_Sprite.anime, firstPattern);

    m_Sprite.nBaseOffX = m_Sprite.nOffX = bOffX;
    m_Sprite.nBaseOffY = m_Sprite.nOffY = bOffY;
    m_nBodyBaseW = m_nBodyW = bW;
    m_nBodyBaseH = m_nBodyH = bH;
    m_Sprite.nBaseDrawW = m_Sprite.nDrawW = bDrawW;
    m_Sprite.nBaseDrawH = m_Sprite.nDrawH = bDrawH;
    m_nFacing = facing;

    m_dVX = m_dVY = 0;
    m_dAX = m_dAY = 0;
    m_bOnScreen = 0;

    // The sizes stored above are those of scale 1, hence the old scale of 1. At scale 1 or below
    // this returns early, leaving the edges and cells stale until the caller places the actor and
    // clamps it.
    SetScale(scale, 1);
    SetMoveType(moveType);
}

// Only move type 0 leaves m_bFly clear and so feels gravity. Types 2 and 4 set the same flags, and
// an unknown type keeps the current ones.
void GameObject::SetMoveType(int moveType) {
    switch (moveType) {
    case 0: m_bFly = 0; m_cFlyMode = 1; break;
    case 1: m_bFly = 1; m_cFlyMode = 0; break;
    case 2: m_bFly = 1; m_cFlyMode = 1; break;
    case 3: m_bFly = 1; m_cFlyMode = 2; break;
    case 4: m_bFly = 1; m_cFlyMode = 1; break;
    default: break;
    }
}

// Sizes are multiplied from the base values, so repeated changes do not build up. oldScale serves
// the anchor shift alone and must be the scale now in force, or the actor jumps.
void GameObject::SetScale(int newScale, int oldScale) {
    newScale = AppliedScale(newScale);
    oldScale = AppliedScale(oldScale);
    if (newScale == oldScale) return;
    m_nBodyW = m_nBodyBaseW * newScale;
    m_nBodyH = m_nBodyBaseH * newScale;
    m_Sprite.nOffX = m_Sprite.nBaseOffX * newScale;
    m_Sprite.nOffY = m_Sprite.nBaseOffY * newScale;
    m_Sprite.nDrawW = m_Sprite.nBaseDrawW * newScale;
    m_Sprite.nDrawH = m_Sprite.nBaseDrawH * newScale;
    // Must follow the new sizes, because the clamps inside measure with m_nBodyW and m_nBodyH.
    KeepAnchor(newScale, oldScale);
}

void GameObject::KeepAnchor(int newScale, int oldScale) {
    newScale = AppliedScale(newScale);
    oldScale = AppliedScale(oldScale);
    if (newScale == oldScale) return;
    KeepCentreX(newScale, oldScale);
    KeepBottomY(newScale, oldScale);
}

// Keeps the centre of the base body where it was.
void GameObject::KeepCentreX(int newScale, int oldScale) {
    newScale = AppliedScale(newScale);
    oldScale = AppliedScale(oldScale);
    // For a base width of 18 going from scale 1 to 2, the body grows to 36 and the left edge moves
    // 9 to the left.
    m_dX -= (m_nBodyBaseW >> 1) * (newScale - oldScale);
    ClampX(2);
}

// Keeps the bottom edge where it was.
void GameObject::KeepBottomY(int newScale, int oldScale) {
    newScale = AppliedScale(newScale);
    oldScale = AppliedScale(oldScale);
    // A base height of 24 going from scale 1 to 2 moves the top up by 24 while the body gains 24
    // below it, so the feet stay put unless the clamp intervenes.
    m_dY -= (newScale - oldScale) * m_nBodyBaseH;
    ClampY(2);
}

// Range minimums are inclusive and maximums exclusive: with a maximum of 640 and a width of 18, x
// 630 is set back to 622, whose right edge is 639. Mode 0 answers 0. Mode 1 answers 1 for a body
// inside the stage but outside the camera range, and 0 when the stage edge moved it. Mode 2 tests
// from the outermost range inwards, so the highest code wins: 3 held at the map edge, 2 outside
// the stage, 1 outside the camera range.
int GameObject::ClampX(int mode) {
    int code = 0;
    if (g_lpPlayScene) {
        const ScrollAxis& a = g_lpPlayScene->m_ScrollX;
        const int w = m_nBodyW;
        switch (mode) {
        case 0:
            if (a.nMin > m_dX) m_dX = a.nMin;
            else if (m_dX + w - 1 >= a.nMax) m_dX = a.nMax - w;
            break;
        case 1:
            if (a.nStageMin > m_dX) m_dX = a.nStageMin;
            else if (m_dX + w - 1 >= a.nStageMax) m_dX = a.nStageMax - w;
            else if (a.nMin > m_dX || m_dX + w - 1 >= a.nMax) code = 1;
            break;
        case 2:
            if (m_dX < 0) {
                m_dX = 0;
                code = 3;
            } else if (m_dX + w - 1 >= a.nPaddedPx) {
                m_dX = a.nPaddedPx - w;
                code = 3;
            } else if (a.nStageMin > m_dX || m_dX + w - 1 >= a.nStageMax) {
                code = 2;
            } else if (a.nMin > m_dX || m_dX + w - 1 >= a.nMax) {
                code = 1;
            }
            break;
        default: break;
        }
    }
    // Done even without a scene or with an unknown mode, so the edge and cells follow m_dX.
    m_dRight = m_nBodyW + m_dX - 1;
    CalcCellsX();
    return code;
}

// Works as ClampX does, but the code also tells the side: 1 to 3 for the top, and the same cases
// plus 3 for the bottom.
int GameObject::ClampY(int mode) {
    int code = 0;
    if (g_lpPlayScene) {
        const ScrollAxis& a = g_lpPlayScene->m_ScrollY;
        const int h = m_nBodyH;
        switch (mode) {
        case 0:
            if (a.nMin > m_dY) m_dY = a.nMin;
            else if (m_dY + h - 1 >= a.nMax) m_dY = a.nMax - h;
            break;
        case 1:
            if (a.nStageMin > m_dY) m_dY = a.nStageMin;
            else if (m_dY + h - 1 >= a.nStageMax) m_dY = a.nStageMax - h;
            else if (a.nMin > m_dY) code = 1;
            else if (m_dY + h - 1 >= a.nMax) code = 4;
            break;
        case 2:
            if (m_dY < 0) {
                m_dY = 0;
                code = 3;
            } else if (m_dY + h - 1 >= a.nPaddedPx) {
                m_dY = a.nPaddedPx - h;
                code = 6;
            } else if (a.nStageMin > m_dY) {
                code = 2;
            } else if (m_dY + h - 1 >= a.nStageMax) {
                code = 5;
            } else if (a.nMin > m_dY) {
                code = 1;
            } else if (m_dY + h - 1 >= a.nMax) {
                code = 4;
            }
            break;
        default: break;
        }
    }
    m_dBottom = m_nBodyH + m_dY - 1;
    CalcCellsY();
    return code;
}

// The cap is written back into m_dVX, so an excess is lost for later steps too. Being stopped by
// the clamp does not clear the speed; the caller learns of it from the code.
int GameObject::MoveXBySpeed(int mode) {
    const double cap = g_StageHeader.m_dSpeedCap;
    if (m_dVX > cap) m_dVX = cap;
    else if (m_dVX < -cap) m_dVX = -cap;
    m_dX += m_dVX;
    const int r = ClampX(mode);
    return (r >= 1 && r <= 3) ? r : 0;
}

int GameObject::MoveYBySpeed(int mode) {
    const double cap = g_StageHeader.m_dSpeedCap;
    if (m_dVY > cap) m_dVY = cap;
    else if (m_dVY < -cap) m_dVY = -cap;
    m_dY += m_dVY;
    const int r = ClampY(mode);
    return (r >= 1 && r <= 6) ? r : 0;
}

void GameObject::ApplyGravity() {
    // Changes the speed alone; the fall happens in MoveYBySpeed, which also caps it.
    if (!m_bFly) m_dVY += g_StageHeader.m_dGravityStep;
}

// Moves the value towards zero and stops there, so friction cannot reverse it: 0.3 with a friction
// of 0.5 becomes 0, not -0.2.
void GameObject::ApplyFriction(double* accel) const {
    double a = *accel;
    if (a > 0) {
        a -= m_dFriction;
        if (a < 0) a = 0;
    } else if (a < 0) {
        a += m_dFriction;
        if (a > 0) a = 0;
    }
    *accel = a;
}

void GameObject::CalcScreenRect() {
    const double camX = g_lpPlayScene ? g_lpPlayScene->m_ScrollX.dPos : 0.0;
    const double camY = g_lpPlayScene ? g_lpPlayScene->m_ScrollY.dPos : 0.0;
    // The camera is cut to whole pixels first, as the block and background drawing does, so actors
    // do not jitter against the blocks. With x 100.6, margin 7 and camera 50.9 this gives 93.6 -
    // 50, so 43; the uncut camera would give 42.
    m_Sprite.nScrL = Trunc((m_dX - m_Sprite.nOffX) - Trunc(camX));
    m_Sprite.nScrR = m_Sprite.nScrL + m_Sprite.nDrawW - 1;
    m_Sprite.nScrT = Trunc((m_dY - m_Sprite.nOffY) - Trunc(camY));
    m_Sprite.nScrB = m_Sprite.nScrT + m_Sprite.nDrawH - 1;
}

int GameObject::IsOnScreen() const { return IsOnScreenAxis(0, 0); }

// Tests the body box in world pixels, not the drawn picture, so margins reaching into view do not
// count. A set skip flag leaves that axis untested.
int GameObject::IsOnScreenAxis(int skipX, int skipY) const {
    if (!g_lpPlayScene) return 0;
    const double camX = g_lpPlayScene->m_ScrollX.dPos;
    const double camY = g_lpPlayScene->m_ScrollY.dPos;
    if (!skipX && !(m_dRight >= camX && camX + 640 > m_dX)) return 0;
    if (!skipY && !(m_dBottom >= camY && camY + 480 > m_dY)) return 0;
    return 1;
}

int GameObject::IsInStage(int whole) const {
    if (!g_lpPlayScene) return 0;
    const ScrollAxis& ax = g_lpPlayScene->m_ScrollX;
    const ScrollAxis& ay = g_lpPlayScene->m_ScrollY;
    if (whole) return m_dX >= 0 && m_dRight < ax.nPaddedPx && m_dY >= 0 && m_dBottom < ay.nPaddedPx;
    return m_dX >= ax.nStageMin && m_dRight < ax.nStageMax && m_dY >= ay.nStageMin && m_dBottom < ay.nStageMax;
}

// Looks at the four corner cells only; a block lying wholly between the corners of a large body is
// not noticed.
int GameObject::HitBlockCorners() const {
    if (!g_lpPlayScene) return 0;
    const int cells[4][2] = {{m_nCellL, m_nCellT}, {m_nCellL, m_nCellB}, {m_nCellR, m_nCellT}, {m_nCellR, m_nCellB}};
    for (const auto& c : cells) {
        if (GetBlockHit(MapCell(g_lpPlayScene->CellIndex(c[0], c[1])), m_nTeam) != 0) return 1;
    }
    return 0;
}

// Compares horizontally only. A positive reach counts from the sprite's edge, a zero one from its
// centre: drawn 32 wide at screen x 100, reaches 0 and 50 span 116 to 182. Types 3 and 4 with no
// reach use the sprite's own width. The other actor is narrowed by its margin on both sides.
int GameObject::IsInReach(const GameObject* other, int reachL, int reachR, int type) const {
    if (!other) return 0;
    const int h = m_Sprite.nDrawW >> 1;
    const int c = m_Sprite.nScrL + h;
    int lo, hi;
    if ((type == 3 || type == 4) && reachL == 0 && reachR == 0) {
        lo = m_Sprite.nScrL;
        hi = m_Sprite.nScrL + 2 * h;
    } else {
        lo = (reachL > 0 ? c - h : c) - reachL;
        hi = (reachR > 0 ? c + h : c) + reachR;
    }
    return lo <= other->m_Sprite.nScrR - other->m_Sprite.nOffX && other->m_Sprite.nScrL + other->m_Sprite.nOffX <= hi;
}

void GameObject::LaunchSpeed(double* outX, double* outY, int p, double dx, double dy) {
    p = play::Wrap8(p);
    if (p == 0) return;
    const double s = std::fabs(dx) + std::fabs(dy);
    if (s == 0) {
        *outX = 0;
        *outY = 0;
        return;
    }
    // Splits p by each axis's share of the distance: p 10 along (30, -10) gives 7.5 and -2.5.
    const double d = dx * p / s;
    const double e = dy * p / s;
    const double n = g_StageHeader.m_dSubSteps;
    auto speed = [n](double v) {
        if (v == 0) return 0.0;
        const double sign = v > 0 ? 1.0 : -1.0;
        // The size of the result is the positive root of n*v*v + v = 32*|input|. With n 1 and
        // input 7.5, the square root of 961 is 31, so v is 30 / 2 = 15.
        return play::SafeDiv(sign * (std::sqrt(1 + 128 * n * std::fabs(v)) - 1), 2 * n);
    };
    *outX = speed(d);
    *outY = speed(e);
}

void GameObject::CalcCellsX() {
    // m_dRight is inclusive, so a body ending on a cell's last pixel does not claim the next cell.
    // It must be updated before this call.
    m_nCellL = CellOf(m_dX);
    m_nCellR = CellOf(m_dRight);
}

void GameObject::CalcCellsY() {
    m_nCellT = CellOf(m_dY);
    m_nCellB = CellOf(m_dBottom);
}

int GetBlockHit(const BlockDef& cell, int team) {
    // Without a scene there are no switches to ask, so only a cell with an empty mask counts as
    // on.
    const int on = g_lpPlayScene ? g_lpPlayScene->IsSwitchOn(cell.m_dwSwitchMask) : cell.m_dwSwitchMask == 0;
    if (!on) return 0;
    if (cell.m_nPassTeam == team) return 0;
    return cell.m_nHitType;
}

void AddSpeedAndLevel(int8_t* speed, int add, int8_t* level, int addLevel) {
    if (speed) {
        int v = play::Wrap8(*speed + add);
        const int limit = Trunc(g_StageHeader.m_dSpeedLimit);
        if (v > limit) v = limit;
        else if (v < -limit) v = -limit;
        *speed = play::Wrap8(v);
    }
    // The cast matters: as a signed byte, 255 reads as -1 and would never match.
    if (level && static_cast<uint8_t>(*level) != 255) {
        int v = play::Wrap8(*level + addLevel);
        if (v > 10) v = 10;
        else if (v < 0) v = 0;
        *level = static_cast<int8_t>(v);
    }
}

namespace {

// Moves a wave phase on by step, wrapping at a full turn (360 x N).
void AdvancePhase(int32_t* phase, int step) {
    *phase += step;
    // One turn at most is taken off, so step must stay below a turn. The wave joins smoothly at
    // the wrap when freq is a whole number.
    const double turn = 360 * g_StageHeader.m_dSubSteps;
    if (*phase >= turn) *phase = Trunc(*phase - turn);
}

} // namespace

// Gives the slope of amp * sin at the current phase, per sub-step, so adding up the results traces
// the wave. The phase is read before it advances; a second call on the same phase moves it again.
double WaveSpeedCos(double amp, double freq, int32_t* phase, int step, double offset) {
    const double n = g_StageHeader.m_dSubSteps;
    const double r = freq * kPi / 180;
    const double v = play::SafeDiv(amp * r * std::cos(r * (play::SafeDiv(*phase, n) + offset)), n);
    AdvancePhase(phase, step);
    return v;
}

// The second derivative of the same wave, thus a change of speed rather than a speed; it is 0 at
// phase 0 with no offset.
double WaveSpeedSin(double amp, double freq, int32_t* phase, int step, double offset) {
    const double n = g_StageHeader.m_dSubSteps;
    const double r = freq * kPi / 180;
    const double v = play::SafeDiv(-amp * (r * r) * std::sin(r * (play::SafeDiv(*phase, n) + offset)), g_StageHeader.m_dSubSteps2);
    AdvancePhase(phase, step);
    return v;
}

// Answers -1 for a number outside the table. With lpDTCon set, n is returned unchecked; otherwise
// the preferred surface gives way to the other if it was not created, though the one returned may
// not exist either.
int GetCharaSurfaceNo(int n, int variant) {
    if (n < 0 || n >= SURFACE_MAX) return -1;
    if (lpDTCon) return n;
    auto made = [](int i) {
        return i >= 0 && i < SURFACE_MAX && g_Surface[i].lpDDS && g_Surface[i].lpDDS->lpDDSurface;
    };
    const int twin = n + 9;
    if (variant == 0) return made(n) || twin >= SURFACE_MAX ? n : twin;
    return made(twin) ? twin : n;
}
