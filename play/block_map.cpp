// The padded block map and the block collision of characters: probes along
// an actor's edges, walls, ceilings and floors, the view edges that hold the
// player while the camera moves by itself, the free-place test and the
// gimmick blocks.
#include <cstdlib>
#include <vector>

#include "app/shell_services.h"
#include "play/play_math.h"
#include "play/play_scene.h"

using play::CMod;
using play::Shr;
using play::Trunc;

std::vector<BlockDef> g_BlockMap;

void FreeBlockMap() { std::vector<BlockDef>().swap(g_BlockMap); }

namespace {

// A grid index that is safe to read: outside the map the banner and cell 0.
int CheckedCell(int index) {
    if (index < 0 || static_cast<size_t>(index) >= g_BlockMap.size()) {
        LogOutOfRange();
        return 0;
    }
    return index;
}

// The cell at a grid index, bounds-tested; an empty map gives a zero cell.
const BlockDef& CellAt(int index) {
    static const BlockDef kEmpty{};
    if (index < 0 || static_cast<size_t>(index) >= g_BlockMap.size()) {
        LogOutOfRange();
        return g_BlockMap.empty() ? kEmpty : g_BlockMap[0];
    }
    return g_BlockMap[static_cast<size_t>(index)];
}

int HitOf(int index, int team) { return GetBlockHit(CellAt(index), team); }

// Fly modes: 0 passes blocks, 1 stopped by them, 2 ended by them.
bool PassesBlocks(const GameObject* a) { return a->m_bFly && a->m_cFlyMode == 0; }
bool StoppedFlying(const GameObject* a) { return a->m_bFly && a->m_cFlyMode == 1; }
bool EndsOnBlocks(const GameObject* a) { return a->m_bFly && a->m_cFlyMode == 2; }

// A deadly cell kills everyone but characters (kind 2), which treat it as a
// wall unless blocks end them; a solid cell ends those that blocks end.
// 2 the actor dies here, 1 it is stopped, 0 nothing.
int WallAnswer(const Character* a, int hit) {
    if (hit == 1) {
        if (a->m_nKind != 2) return 2;
        return EndsOnBlocks(a) ? 2 : 1;
    }
    if (hit == 2) return EndsOnBlocks(a) ? 2 : 1;
    return 0;
}

} // namespace

int PlayScene::CellIndex(int column, int row) const {
    // Wrap-around arithmetic: far-off coordinates give some index that the
    // bounds test then refuses.
    const uint32_t u = static_cast<uint32_t>(column) + static_cast<uint32_t>(play::Shl(row, m_ScrollX.nPaddedShift));
    return static_cast<int>(u);
}

namespace {

// The probe points of one edge: the cell of each point and its hit for the
// actor's team, read straight from the map when the index is on it (the
// switch and team test of GetBlockHit), else through the checked path.
class EdgeProbe {
public:
    explicit EdgeProbe(int team)
        : map_(g_BlockMap.data()), size_(g_BlockMap.size()),
          switches_(g_lpPlayScene ? g_lpPlayScene->m_dwSwitch : 0), team_(team) {}
    // The hit at a grid index; an index off the map becomes 0 (logged).
    int Hit(int& index) const {
        if (index >= 0 && static_cast<size_t>(index) < size_) {
            const BlockDef& cell = map_[index];
            // GetBlockHit: without a scene only unswitched cells are on.
            if (cell.m_dwSwitchMask != 0 && (cell.m_dwSwitchMask & switches_) == 0) return 0;
            if (cell.m_nPassTeam == team_) return 0;
            return cell.m_nHitType;
        }
        index = CheckedCell(index);
        return HitOf(index, team_);
    }
    int Team() const { return team_; }

private:
    const BlockDef* map_;
    size_t size_;
    uint32_t switches_;
    int team_;
};

} // namespace

int PlayScene::ProbeEdge(const Character* a, int x0, int y0, int x1, int y1) const {
    int hit = 0;
    return ProbeEdge(a, x0, y0, x1, y1, &hit);
}

int PlayScene::ProbeEdge(const Character* a, int x0, int y0, int x1, int y1, int* hit) const {
    // A scale byte below 1 (an item can set one) probes as 1, as the bottom
    // probe does: with no points the actor would pass through every block.
    const int n = (a->m_Def.m_nScale < 1 ? 1 : a->m_Def.m_nScale) + 1;
    const EdgeProbe probe(a->m_nTeam);
    int best = 0, bestHit = -1;
    if (x0 == x1) {
        const int column = Shr(x0, 5);
        const int step = a->m_nBodyBaseH - 1;
        for (int i = 0; i < n; ++i) {
            int index = CellIndex(column, Shr(y0 + i * step, 5));
            const int h = probe.Hit(index);
            if (h > bestHit) {
                bestHit = h;
                best = index;
            }
        }
    } else if (y0 == y1) {
        const int row = Shr(y0, 5);
        const int step = a->m_nBodyBaseW - 1;
        const int middle = Shr(x0 + x1, 1);
        int bestDist = 0;
        for (int i = 0; i < n; ++i) {
            const int x = x0 + i * step;
            int index = CellIndex(Shr(x, 5), row);
            const int h = probe.Hit(index);
            const int dist = std::abs(x - middle);
            if (h > bestHit || (h == bestHit && dist < bestDist)) {
                bestHit = h;
                bestDist = dist;
                best = index;
            }
        }
    }
    // No point taken (hit types below 0, or no edge): the answer is cell 0.
    *hit = bestHit >= 0 ? bestHit : HitOf(best, probe.Team());
    return best;
}

int PlayScene::ProbeBottom(const Character* a) const {
    // An item can set the scale byte below 1; such a scale probes as 1.
    int scale = a->m_Def.m_nScale;
    if (scale < 1) scale = 1;
    const int n = (scale & 1) ? scale + 2 : scale + 1;
    const int step = a->m_nBodyW / (n - 1);
    const int left = Trunc(a->m_dX);
    const int right = Trunc(a->m_dRight);
    const int row = Shr(Trunc(a->m_dBottom), 5);
    const int middle = Shr(left + right, 1);
    int best = 0, bestHit = -1, bestDist = 0;
    for (int i = 0; i < n; ++i) {
        const int x = (i == n - 1) ? right : left + i * step;
        const int index = CheckedCell(CellIndex(Shr(x, 5), row));
        const int hit = HitOf(index, a->m_nTeam);
        const int dist = std::abs(x - middle);
        if (hit > bestHit || (hit == bestHit && dist < bestDist)) {
            bestHit = hit;
            bestDist = dist;
            best = index;
        }
    }
    return best;
}

int PlayScene::ProbeCorners(int left, int top, int right, int bottom, int team) const {
    const int corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    int best = 0, bestHit = -1;
    for (const auto& c : corners) {
        const int index = CheckedCell(CellIndex(c[0], c[1]));
        const int hit = HitOf(index, team);
        if (hit > bestHit) {
            bestHit = hit;
            best = index;
        }
    }
    return best;
}

// ---- walls -----------------------------------------------------------------

int PlayScene::HitBlockLeft(Character* a) {
    if (PassesBlocks(a)) return 0;
    const int x = Trunc(a->m_dX);
    int hit = 0;
    ProbeEdge(a, x, Trunc(a->m_dY), x, Trunc(a->m_dBottom), &hit);
    const int r = WallAnswer(a, hit);
    if (r != 1) return r;
    a->m_bContactL = 1;
    a->m_dX += 32 - CMod(x, 32);
    a->m_dAX = 0;
    a->FixX();
    return 0;
}

int PlayScene::HitBlockRight(Character* a) {
    if (PassesBlocks(a)) return 0;
    const int right = Trunc(a->m_dRight);
    int hit = 0;
    ProbeEdge(a, right, Trunc(a->m_dY), right, Trunc(a->m_dBottom), &hit);
    const int r = WallAnswer(a, hit);
    if (r != 1) return r;
    a->m_bContactR = 1;
    a->m_dX -= CMod(right, 32) + 1;
    a->m_dAX = 0;
    a->FixX();
    return 0;
}

int PlayScene::HitBlockX(Character* a) {
    if (PassesBlocks(a)) return 0;
    if (StoppedFlying(a)) {
        const int r1 = HitBlockRight(a);
        const int r2 = HitBlockLeft(a);
        return (r1 == 2 || r2 == 2) ? 2 : 0;
    }
    if (a->m_dVX > 0) {
        if (HitBlockRight(a) == 2) return 2;
        return HitBlockLeft(a);
    }
    if (HitBlockLeft(a) == 2) return 2;
    return HitBlockRight(a);
}

int PlayScene::HitBlockLR(Character* a) {
    if (PassesBlocks(a)) return 0;
    const int r1 = HitBlockRight(a);
    const int r2 = HitBlockLeft(a);
    return (r1 == 2 || r2 == 2) ? 2 : 0;
}

// ---- ceilings and floors -------------------------------------------------

int PlayScene::HitBlockTop(Character* a) {
    if (PassesBlocks(a)) return 0;
    const int y = Trunc(a->m_dY);
    int hit = 0;
    ProbeEdge(a, Trunc(a->m_dX), y, Trunc(a->m_dRight), y, &hit);
    const int r = WallAnswer(a, hit);
    if (r != 1) return r;
    a->HitCeiling();
    return 0;
}

int PlayScene::HitBlockBottom(Character* a) {
    if (PassesBlocks(a)) return 0;
    const int bottom = Trunc(a->m_dBottom);
    int hit = 0;
    a->m_nFootCell = ProbeEdge(a, Trunc(a->m_dX), bottom, Trunc(a->m_dRight), bottom, &hit);
    if (hit == 0) {
        a->m_nAirSteps += 1;
        if (a->m_nAirSteps >= g_StageHeader.m_nAirFrames) {
            // A player riding a character is not falling however long it rides.
            if (!(a->m_nKind == 1 && a->m_bRiding)) a->m_bFalling = 1;
        }
        return 0;
    }
    const int r = WallAnswer(a, hit);
    if (r != 1) return r;
    if (hit == 2 && a->m_nKind == 1) a->m_nFootCell = ProbeBottom(a);
    a->Land();
    return 0;
}

int PlayScene::HitBlockY(Character* a) {
    if (PassesBlocks(a)) return 0;
    a->m_nFootCell = -1;
    if (StoppedFlying(a)) {
        const int r1 = HitBlockBottom(a);
        const int r2 = HitBlockTop(a);
        return (r1 == 2 || r2 == 2) ? 2 : 0;
    }
    if (a->m_dVY > 0) {
        if (HitBlockBottom(a) == 2) return 2;
        return HitBlockTop(a);
    }
    if (HitBlockTop(a) == 2) return 2;
    return HitBlockBottom(a);
}

int PlayScene::LandOnBlock(Character* a) {
    if (PassesBlocks(a)) return 0;
    const int bottom = Trunc(a->m_dBottom);
    int hit = 0;
    const int index = ProbeEdge(a, Trunc(a->m_dX), bottom, Trunc(a->m_dRight), bottom, &hit);
    if (hit == 1) {
        a->m_nFootCell = a->m_nKind == 1 ? ProbeBottom(a) : index;
        if (WallAnswer(a, hit) == 2) return 2;
        a->Land();
    } else if (hit == 2) {
        if (EndsOnBlocks(a)) return 2;
        a->m_nFootCell = a->m_nKind == 1 ? ProbeBottom(a) : index;
        a->Land();
    }
    return HitBlockTop(a) == 2 ? 2 : 0;
}

// ---- view edges --------------------------------------------------------------

int PlayScene::LimitViewX(Player* p) {
    if (m_ScrollX.dSpeed == 0 && !m_ScrollX.bFixed && !p->m_bFly) return 0;
    p->CalcScreenRect();
    const double d = m_ScrollX.dPos;
    const SpriteInfo& s = p->m_Sprite;
    if (s.nScrL + s.nOffX < 0) {
        p->m_bContactL = 1;
        p->m_dX = d;
        p->FixX();
    } else if (s.nScrR - s.nOffX + 1 >= 640) {
        p->m_bContactR = 1;
        p->m_dX = d + 640 - p->m_nBodyW - 1;
        p->FixX();
    }
    return 0;
}

int PlayScene::LimitViewY(Player* p) {
    if (m_ScrollY.dSpeed == 0 && !m_ScrollY.bFixed && !p->m_bFly) return 0;
    p->CalcScreenRect();
    const double d = m_ScrollY.dPos;
    const SpriteInfo& s = p->m_Sprite;
    if (s.nScrT + s.nOffY < 0) {
        p->m_bContactT = 1;
        p->m_dY = d;
        p->FixY();
    } else if (s.nScrB - s.nOffY + 1 >= 480) {
        p->m_bContactB = 1;
        p->m_dY = d + 480 - p->m_nBodyH - 1;
        p->FixY();
        // Pressed out of the bottom of the view on foot is a death.
        if (!p->m_bFly) return 2;
    }
    return 0;
}

// ---- free places and gimmicks ------------------------------------------------

int PlayScene::IsBlocked(const Character* a) const {
    if (PassesBlocks(a)) return 0;
    const int index = ProbeCorners(a->m_nCellL, a->m_nCellT, a->m_nCellR, a->m_nCellB, a->m_nTeam);
    if (HitOf(index, a->m_nTeam) != 0) return 1;
    return OverlapSolidList(a, g_lpCharacterList) ? 1 : 0;
}

void PlayScene::ApplyBlockGimmick(Player* p) {
    if (p->m_bFly) return;
    if (p->m_nFootCell != -1 && p->m_nGimmickTimer == 0) {
        const BlockDef& cell = CellAt(p->m_nFootCell);
        if (GetBlockHit(cell, p->m_nTeam) != 0) {
            const int g = cell.m_nGimmick;
            switch (g) {
            case 1: // spring
                PlaySe(SOUND_JUMP);
                p->m_dVY = p->JumpSpeedForHeight(cell.m_nGimmickValue);
                p->m_bJumped = 1;
                p->m_bRiseEnded = 1;
                p->m_bJumpReady = 0;
                p->m_nJumpHold = FramesToApex(p->m_dVY);
                break;
            case 2: // jump ban
                p->m_bJumpForbidden = 1;
                break;
            case 3:
            case 4:
            case 5:
            case 6: // speed multiply, divide, conveyors: one drawn frame
                p->m_nGimmickType = g;
                p->m_dGimmickValue = static_cast<double>(cell.m_nGimmickValue);
                p->m_nGimmickTimer = g_StageHeader.m_nSubSteps;
                break;
            default:
                break;
            }
            if (g != 2) p->m_bJumpForbidden = 0;
        }
    }
    if (p->m_nGimmickTimer == 0) return;
    const double v = p->m_dGimmickValue;
    switch (p->m_nGimmickType) {
    case 3:
        p->m_dVX *= v;
        break;
    case 4:
        // A divide value of 0 from a stage must not divide by zero.
        p->m_dVX = play::SafeDiv(p->m_dVX, v);
        break;
    case 5:
        p->m_dVX -= v / g_StageHeader.m_dSubSteps;
        if (p->m_dAX > 0) p->m_dAX = 0;
        break;
    case 6:
        p->m_dVX += v / g_StageHeader.m_dSubSteps;
        if (p->m_dAX < 0) p->m_dAX = 0;
        break;
    default:
        break;
    }
    p->m_nGimmickTimer -= 1;
    if (p->m_nGimmickTimer == 0 && p->m_dVY >= 0) p->m_dVY += 1.0;
}
