// Shots: set-up with the lifetime rule, the per-sub-step moves and tests,
// the movers of free shots, the attached mover of the sword, and drawing.
#include "play/shot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/app_globals.h"
#include "platform/gfx/gfx.h"
#include "play/character.h"
#include "play/enemy.h"
#include "play/play_math.h"
#include "play/play_scene.h"
#include "play/player.h"

using play::SafeDiv;
using play::Shr;
using play::Trunc;

namespace {

// Attached: three pictures of 7 drawn frames, then the end code (held).
const AnimeCell kShotAttached[] = {{0, 7, 0}, {1, 7, 0}, {2, 7, 0}, {-4, 1, 0}, {ANIME_HOLD, 0, 0}};
// Free: two pictures of 8 drawn frames, looping.
const AnimeCell kShotFree[] = {{0, 8, 0}, {1, 8, 0}, {ANIME_LOOP, 0, 0}};
// The order follows m_bFree, which Init passes along with this table: 0 for the attached pattern,
// 1 for the free one.
const AnimeCell* const kShotPatterns[] = {kShotAttached, kShotFree};

// Must match the -4 cell that closes kShotAttached, since AnimeEnded compares against it.
constexpr int kAnimeEnd = -4;

// A block-map cell by index, bounds-tested; an empty map gives a zero cell.
const BlockDef& MapCell(int index) {
    // Static, so the reference returned for an empty map stays valid after the call.
    static const BlockDef kEmpty{};
    if (g_BlockMap.empty()) {
        LogOutOfRange();
        return kEmpty;
    }
    return CheckedAt(g_BlockMap, index);
}

int CellHit(int column, int row, int team) {
    if (!g_lpPlayScene) return 0;
    return GetBlockHit(MapCell(g_lpPlayScene->CellIndex(column, row)), team) != 0 ? 1 : 0;
}

// The wave movers: a start push on the first step, then the wave every step.
void WaveMove(Shot* m, double offset) {
    const double s = g_StageHeader.m_dSubSteps;
    if (m->m_nMoveCount == 0) {
        m->m_nMoveCount = 1;
        // The push uses its own phase k, 1439 with 4 sub-steps, so m_nWavePhase is left for the
        // wave itself.
        int32_t k = Trunc(s * 360 - 1);
        m->m_dVY += WaveSpeedCos(96, 3, &k, 0, offset);
    }
    m->m_dVY += WaveSpeedSin(96, 3, &m->m_nWavePhase, 1, offset);
}

} // namespace

// Indexed by b[4] of the record. IsOut tests for 2 and 3 as the wave movers, so reordering this
// table means changing that test too.
const ShotMoveFn g_ShotMoveTable[SHOT_MOVE_COUNT] = {ShotMoveNone, ShotMoveAimHero, ShotMoveWaveUp,
                                                     ShotMoveWaveDown, ShotMoveFall};

void Shot::Init(int serial, GameObject* owner, int kind, ShotRecord* record, double x, double y, double vx,
                double vy) {
    // This writes to the caller's record before the copy, so the caller also sees the 0 turned
    // into 1.
    if (record->b[1] == 0) record->b[1] = 1;
    m_Record = *record;

    m_bFree = kind != 11 ? 1 : 0;
    const int w = m_bFree ? 16 : 32;
    const int h = m_bFree ? 16 : 24;
    // A shot without an owner counts as kind 2, which also makes it an enemy shot below.
    const int ownerKind = owner ? owner->m_nKind : 2;
    Setup(ownerKind, serial, m_Record.b[16], m_Record.b[0], kShotPatterns, 2, m_bFree, 0, 0, w, h, w, h,
          vx > 0 ? 1 : 0, 1, m_Record.b[1]);

    // A team of -1 is taken from the owner: a character's definition, another object's own team,
    // or 0 without an owner. Setup has already received the -1, so both the record and m_nTeam are
    // replaced.
    if (m_Record.b[16] == -1) {
        const Character* c = dynamic_cast<const Character*>(owner);
        const int team = c ? c->m_Def.m_nTeam : (owner ? owner->m_nTeam : 0);
        m_Record.b[16] = static_cast<int8_t>(team);
        m_nTeam = team;
    }

    m_dX = x;
    m_dY = y;
    ClampX();
    GameObject::ClampY(2);

    const double s = g_StageHeader.m_dSubSteps;
    m_dVX = SafeDiv(vx, s);
    m_dVY = SafeDiv(vy, s);

    // L is the lifetime setting and S the speed. With L 0 there is no limit, and Move then ignores
    // the step count. With S 0, L counts tenths of a second: 20 at 60 frames and 4 sub-steps gives
    // 480 steps.
    const int L = m_Record.b[19];
    const int S = m_Record.b[6];
    if (L == 0) {
        m_nLifeSteps = 0;
    } else if (S == 0) {
        m_nLifeSteps = Trunc((L * g_nFrameRate / 10) * s);
    } else {
        const int wide = m_nBodyW;
        // For a moving shot L is a range in units of 16 pixels, less the body width. L 10 and
        // width 16 leave 144 pixels; at speed 6 with 4 sub-steps that is 1.5 a step, so 96 steps.
        int D = 16 * L - wide;
        if (D < 0) D = 0;
        const double t = SafeDiv(std::abs(S), s);
        if (D > 0) {
            m_nLifeSteps = Trunc(SafeDiv(D, t));
        } else {
            // With no distance left the shot lasts one drawn frame, or less if it would travel
            // farther than its own width in that frame.
            m_nLifeSteps = Trunc(s);
            if (Trunc(t * s) > wide) m_nLifeSteps = Trunc(SafeDiv(wide, t));
        }
        // A range shorter than one frame's travel is spread over the whole frame, shared by
        // direction. With D 32, 4 sub-steps, vx 30 and vy 10, the steps become 6 and 2, which
        // together cover 32 in four steps.
        if (m_nLifeSteps < s) {
            // Covered in one drawn frame; with no direction at all the shot stays still.
            const double sum = std::fabs(vx) + std::fabs(vy);
            if (sum != 0) {
                m_dVX = vx * SafeDiv(D, s) / sum;
                m_dVY = vy * SafeDiv(D, s) / sum;
            } else {
                m_dVX = 0;
                m_dVY = 0;
            }
            m_nLifeSteps = Trunc(s);
        }
    }

    const int pierce = m_Record.b[5];
    // The two flags are independent: 1 sets only pierce, 2 only vanish, 3 both. Pierce makes
    // HitBlock report nothing.
    m_bPierce = (pierce == 1 || pierce == 3) ? 1 : 0;
    m_bVanish = (pierce == 2 || pierce == 3) ? 1 : 0;
    m_bEnemyShot = ownerKind != 1 ? 1 : 0;
    m_nMoveCount = 0;
    m_nOwnerSerial = owner ? owner->m_nSerial : -1;
    m_pHitCharas.reset();
}

int Shot::ClampX() {
    int code = 0;
    if (g_lpPlayScene) {
        const int world = g_lpPlayScene->m_ScrollX.nPaddedPx;
        if (m_dX < 0) {
            m_dX = 0;
            code = 3;
        }
        // The right edge is the last pixel covered, hence the -1: in a world 640 wide, a shot of
        // width 16 is held at 624 with its edge on 639.
        if (m_dX + m_nBodyW - 1 >= world) {
            m_dX = world - m_nBodyW;
            code = 3;
        }
    }
    // The right edge and the cell columns are derived from m_dX, so code that changes m_dX must
    // call this before HitBlock. At x 100 and width 16 the edge is 115 and both columns are 3.
    m_dRight = m_dX + m_nBodyW - 1;
    m_nCellL = Shr(Trunc(m_dX), 5);
    m_nCellR = Shr(Trunc(m_dRight), 5);
    return code;
}

int Shot::MoveX() {
    const double cap = g_StageHeader.m_dSpeedCap;
    if (m_dVX > cap) m_dVX = cap;
    else if (m_dVX < -cap) m_dVX = -cap;
    m_dX += m_dVX;
    return ClampX() != 0 ? 1 : 0;
}

int Shot::MoveY() {
    const int r = MoveYBySpeed(2);
    GameObject::ClampY(2);
    return r;
}

// Enemy shots live one further screen beyond the view on each side, others end at its edge. With
// the scroll at 1000, the horizontal limits are 360 and 2280 for an enemy shot, 1000 and 1640
// otherwise.
int Shot::IsOut() {
    if (m_bOnScreen) return 0;
    if (!g_lpPlayScene) return 0;
    const ScrollAxis& ax = g_lpPlayScene->m_ScrollX;
    const ScrollAxis& ay = g_lpPlayScene->m_ScrollY;
    const int m = 640 * m_bEnemyShot;
    const int n = 480 * m_bEnemyShot;
    const double cx = ax.dPos;
    const double cy = ay.dPos;
    const int left = Trunc(cx - m);
    const int right = Trunc(cx + m + 640);
    const int top = Trunc(cy - n);
    const int bottom = Trunc(cy + n + 480);
    const int type = m_Record.b[4];
    const bool wave = type == 2 || type == 3;

    // A shot past a limit is out only if it is not heading back. Wave shots skip the vertical
    // tests because their vertical speed keeps turning.
    if (m_dRight <= left && m_dVX <= 0) return 1;
    if (m_dX >= right && m_dVX >= 0) return 1;
    if (m_dBottom <= top && m_dVY <= 0 && !wave) return 1;
    if (m_dY >= bottom && m_dVY >= 0 && !wave) return 1;
    // Touching the world's edge also counts as out, which ends shots that clamping would otherwise
    // hold there.
    const bool inside = m_dX > 0 && m_dRight < ax.nPaddedPx - 1 && m_dY > 0 && m_dBottom < ay.nPaddedPx - 1;
    return inside ? 0 : 1;
}

int Shot::HitBlock() {
    if (m_bPierce) return 0;
    if (!g_lpPlayScene) return 0;
    // A body of up to 32 pixels spans at most two columns, so its corner cells are enough.
    if (m_nBodyW <= 32) {
        return (CellHit(m_nCellL, m_nCellT, m_nTeam) || CellHit(m_nCellL, m_nCellB, m_nTeam) ||
                CellHit(m_nCellR, m_nCellT, m_nTeam) || CellHit(m_nCellR, m_nCellB, m_nTeam))
                   ? 1
                   : 0;
    }
    // A wide shot: a grid of points 32 pixels apart, and the far edges.
    const int x0 = Trunc(m_dX);
    const int y0 = Trunc(m_dY);
    const int lastX = m_nBodyW - 1;
    const int lastY = m_nBodyH - 1;
    for (int dy = 0;; dy += 32) {
        // The last offset is pulled back to the far edge so that it is tested too: a width of 48
        // tests 0, 32 and 47.
        if (dy > lastY) dy = lastY;
        for (int dx = 0;; dx += 32) {
            if (dx > lastX) dx = lastX;
            if (CellHit(Shr(x0 + dx, 5), Shr(y0 + dy, 5), m_nTeam)) return 1;
            if (dx == lastX) break;
        }
        if (dy == lastY) break;
    }
    return 0;
}

// Returns 1 when the lifetime is used up. The free movers change speed or flags only; MoveX and
// MoveY change the position. An attached shot is placed directly and has no lifetime here.
int Shot::Move(GameObject* target) {
    if (!m_bFree) {
        ShotMoveAttached(this, target);
        return 0;
    }
    const ShotMoveFn none = ShotMoveNone;
    const ShotMoveFn fn = play::TableAt(g_ShotMoveTable, m_Record.b[4], none);
    fn(this, target);
    if (m_Record.b[19] != 0) {
        // Tested before counting down, so a life of 3 allows three moves and the fourth call
        // reports the end.
        if (m_nLifeSteps <= 0) return 1;
        m_nLifeSteps -= 1;
    }
    return 0;
}

void Shot::Draw(SD* target, int still) {
    Anime* a = &m_Sprite.anime;
    const int frame = still == 1 ? Anime_Get(a) : Anime_Step(a);
    int sx, sy;
    if (!m_bFree) {
        sx = frame * 32;
        sy = m_nFacing * 24;
    } else {
        // Each facing has two columns, and the first 48 pixels of height belong to the two
        // attached rows. Frame 1, facing 1 and image 2 read from 48, 80.
        sx = (frame + 2 * m_nFacing) * 16;
        sy = (m_Sprite.nImage + 3) * 16;
    }
    // The end code gives a cell left of the sheet, which the clipping removes.
    const SpriteInfo& p = m_Sprite;
    if (m_Record.b[1] <= 1) {
        const int no = GetCharaSurfaceNo(SURFACE_SHOT, 0);
        if (no < 0) return;
        DDBltFast(target, p.nScrL, p.nScrT, p.nDrawW, p.nDrawH, &g_Surface[no], sx, sy, 1);
    } else {
        const int no = GetCharaSurfaceNo(SURFACE_SHOT, 1);
        if (no < 0) return;
        DDBltStretch(target, p.nScrL, p.nScrT, p.nDrawW, p.nDrawH, &g_Surface[no], sx, sy, p.nBaseDrawW,
                     p.nBaseDrawH, 1);
    }
}

int Shot::AnimeEnded() const { return Anime_Get(&m_Sprite.anime) == kAnimeEnd ? 1 : 0; }

int Shot::HasHit(int serial) const {
    if (!m_pHitCharas) return 0;
    const play::PoolList<int32_t>& v = *m_pHitCharas;
    return std::find(v.begin(), v.end(), serial) != v.end() ? 1 : 0;
}

// Does not look for an existing entry, so callers wanting one entry per serial ask HasHit first.
// The list is made on the first hit.
void Shot::AddHit(int serial) {
    if (!m_pHitCharas) m_pHitCharas.Make();
    m_pHitCharas->push_back(serial);
}

// ---- movers ------------------------------------------------------------------------------

void ShotMoveNone(Shot*, GameObject*) {}

void ShotMoveAimHero(Shot* m, GameObject* target) {
    if (m->m_nMoveCount != 0) return;
    // Marked before the target test, so a shot without a target on its first step does not aim
    // later.
    m->m_nMoveCount = 1;
    // The fan formation aims its shots itself.
    if (m->m_Record.b[8] == 2 || !target) return;
    Enemy::Homing(m, target, SafeDiv(m->m_Record.b[6], g_StageHeader.m_dSubSteps), 1, 1, 0);
}

void ShotMoveWaveUp(Shot* m, GameObject*) { WaveMove(m, 180); }

void ShotMoveWaveDown(Shot* m, GameObject*) { WaveMove(m, 0); }

void ShotMoveFall(Shot* m, GameObject*) {
    if (m->m_nMoveCount != 0) return;
    m->m_nMoveCount = 1;
    m->m_bFly = 0;
}

void ShotMoveAttached(Shot* m, GameObject* owner) {
    if (!owner) return;
    m->m_nFacing = owner->m_nFacing;
    // The placement below reads the owner's screen rectangle, so it is refreshed first; otherwise
    // the sword would trail the owner's movement.
    if (Player* p = dynamic_cast<Player*>(owner)) p->CalcScreenRect();
    else owner->CalcScreenRect();
    const double cx = g_lpPlayScene ? g_lpPlayScene->m_ScrollX.dPos : 0.0;
    // Screen edges plus the scroll give world positions. With the scroll at 1000, a right edge of
    // 200 puts the shot at 1201.
    if (m->m_nFacing == 1) m->m_dX = owner->m_Sprite.nScrR + cx + 1;
    else m->m_dX = owner->m_Sprite.nScrL + cx - m->m_Sprite.nDrawW;
    m->ClampX();

    const int dh = m->m_Sprite.nDrawH;
    const int q = dh / 6;
    const double base = owner->m_dY + owner->m_nBodyH / 2 - dh / 2 - 2 * q;
    const double s = g_StageHeader.m_dSubSteps;
    // The sword drops in three stages timed with its 7-frame pictures. For height 24, q is 4; an
    // owner at y 100 and 32 tall gives 96, then 100, then 104. Here m_nMoveCount counts sub-steps,
    // not just a first step.
    if (m->m_nMoveCount > 14 * s) m->m_dY = base + 2 * q;
    else if (m->m_nMoveCount > 7 * s) m->m_dY = base + q;
    else m->m_dY = base;
    m->GameObject::ClampY(2);
    m->m_nMoveCount += 1;
}
