// The movement types of the characters: each mover sets the speeds (and at
// times the facing) once per logic sub-step; the play step then moves the
// character. Also the look-ahead, homing and view-keeping helpers they use,
// which the shots' aiming shares.
#include <cmath>
#include <cstdint>

#include "play/enemy.h"
#include "play/play_math.h"
#include "play/play_scene.h"
#include "play/player.h"

using play::Trunc;

namespace {

// The cell at a grid index, bounds-tested; an empty map gives a zero cell.
const BlockDef& CellAt(int index) {
    static const BlockDef kEmpty{};
    if (index < 0 || static_cast<size_t>(index) >= g_BlockMap.size()) {
        LogOutOfRange();
        return g_BlockMap.empty() ? kEmpty : g_BlockMap[0];
    }
    return g_BlockMap[static_cast<size_t>(index)];
}

int HitAt(int index, int team) { return GetBlockHit(CellAt(index), team); }

void Flip(GameObject* o) { o->m_nFacing = o->m_nFacing == 1 ? 0 : 1; }

// The facing follows the sign of the x speed; 0 leaves it.
void FaceBySpeed(GameObject* o) {
    if (o->m_dVX > 0)
        o->m_nFacing = 1;
    else if (o->m_dVX < 0)
        o->m_nFacing = 0;
}

// Range byte 255: "up to a block".
bool RangeToBlock(const Enemy* c) { return static_cast<uint8_t>(c->m_Def.m_nMoveRange) == 255; }

// The step counter of a to-and-fro leg: past the span it starts over and
// the facing flips.
void CountLeg(Enemy* c) {
    c->m_nLegCount += 1;
    if (c->m_nLegCount > c->m_nMoveSpan) {
        c->m_nLegCount = 0;
        Flip(c);
    }
}

// An auto-scrolling camera axis that is not held at a limit.
bool Scrolls(const ScrollAxis& a) { return a.dSpeed != 0 && !a.bAtLimit; }

void EnemyMoveNone(Enemy*, Player*) {}

void EnemyMoveGroundTurn(Enemy* c, Player* player) {
    if (c->m_dPushX == 0 && c->m_dPushY == 0)
        Enemy::WalkTurn(c->m_dSpeed, 0, c, player);
    else
        c->m_dVX = c->GetDirSign() * c->m_dSpeed;
}

void EnemyMoveLRStraight(Enemy* c, Player*) {
    c->m_dVX = c->GetDirSign() * c->m_dSpeed;
    if (c->m_bFly) c->m_dVY = c->m_dSubSpeed;
}

void EnemyMoveLRRoundTripA(Enemy* c, Player* player) {
    if (RangeToBlock(c)) {
        Enemy::WalkTurn(c->m_dSpeed, 1, c, player);
    } else if (c->m_nMoveSpan != 0) {
        CountLeg(c);
        c->m_dVX = c->GetDirSign() * c->m_dSpeed;
    }
    if (c->m_bFly) c->m_dVY = c->m_dSubSpeed;
}

void EnemyMoveLRRoundTripB(Enemy* c, Player*) {
    const double w = WaveSpeedCos(c->m_nMoveSpan, 2, &c->m_nWavePhase, c->m_Def.m_nSpeed, 0);
    c->m_dVX = c->GetDirSign() * w * c->m_dSpeed;
    if (c->m_bFly) c->m_dVY = c->m_dSubSpeed;
}

void EnemyMoveUDStraight(Enemy* c, Player*) {
    c->m_dVX = c->m_dSubSpeed;
    if (c->m_bFly) c->m_dVY = c->GetDirSign() * c->m_dSpeed;
}

void EnemyMoveUDRoundTripA(Enemy* c, Player* player) {
    c->m_dVX = c->m_dSubSpeed;
    if (!c->m_bFly) return;
    if (RangeToBlock(c)) {
        c->m_dVY = c->GetDirSign() * c->m_dSpeed;
        if (Enemy::LookAheadY(c->m_dVY, c, player) == 1) Flip(c);
    } else if (c->m_nMoveSpan != 0) {
        CountLeg(c);
        c->m_dVY = c->GetDirSign() * c->m_dSpeed;
    }
}

void EnemyMoveUDRoundTripB(Enemy* c, Player*) {
    c->m_dVX = c->m_dSubSpeed;
    if (c->m_bFly)
        c->m_dVY = c->GetDirSign() * WaveSpeedCos(c->m_nMoveSpan, 2, &c->m_nWavePhase, c->m_Def.m_nSpeed, 0) *
                   c->m_dSpeed;
}

// A circle of radius span / N; a negative speed runs the x phase backwards
// through m_nCircleDirX, so the character turns the other way.
void EnemyMoveCircle(Enemy* c, Player*) {
    if (c->m_nMoveSpan != 0) {
        const double s = std::fabs(c->m_dSpeed);
        const int k = Trunc(g_StageHeader.m_dSubSteps * s + 0.5);
        c->m_dVX = WaveSpeedCos(c->m_nMoveSpan, 1, &c->m_nWavePhase, k, 0) * s * c->m_nCircleDirX;
        if (c->m_bFly) c->m_dVY = WaveSpeedCos(c->m_nMoveSpan, 1, &c->m_nLegCount, k, 90) * c->m_nCircleDirY * s;
    }
    if (c->m_dSubSpeed != 0) c->m_dVX += c->m_dSubSpeed;
}

// Aims once, in the first sub-step it moves, and keeps that velocity.
void EnemyMoveCharge(Enemy* c, Player* player) {
    if (c->m_bState == 0) {
        if (c->m_bFly && c->m_dSpeed != 0) {
            Enemy::Homing(c, player, c->m_dSpeed, 0, 0, 0);
            c->m_dChargeVX = c->m_dVX;
            c->m_dChargeVY = c->m_dVY;
        } else if (!c->m_bFly && c->m_dSpeed != 0) {
            Enemy::FaceTarget(c, player, c->m_dSpeed);
            c->m_dChargeVX = c->m_dVX;
            c->m_dChargeVY = 0;
        }
        c->m_bState = 1;
    }
    c->m_dVX = c->m_dChargeVX;
    if (c->m_bFly) c->m_dVY = c->m_dChargeVY;
}

void EnemyMoveHoming(Enemy* c, Player* player) {
    if (player->m_bFinished) {
        c->m_dVX = 0;
        c->m_dVY = 0;
        return;
    }
    if (c->m_dSpeed == 0) return;
    if (c->m_bFly) {
        // A harmless follower takes the player's facing when it arrives.
        const int follow = (c->m_Def.m_nDamage == 0 && c->m_dSpeed > 0) ? 1 : 0;
        Enemy::Homing(c, player, c->m_dSpeed, 1, 0, follow);
    } else {
        Enemy::FaceTarget(c, player, c->m_dSpeed);
    }
}

// Up and down in legs of span sub-steps (flying), kept at an edge of the view.
void EnemyMoveBoss(Enemy* c, Player* player) {
    if (c->m_bFly && c->m_nMoveSpan != 0) {
        c->m_nLegCount += 1;
        if (c->m_nLegCount > c->m_nMoveSpan) {
            c->m_nLegCount = 0;
            c->m_bState = c->m_bState ? 0 : 1;
        }
        c->m_dVY = c->m_bState ? c->m_dSpeed : -c->m_dSpeed;
    }
    Enemy::MoveInView(c, player, c->m_dSubSpeed);
}

} // namespace

const EnemyMoveFn g_EnemyMoveTable[12] = {
    EnemyMoveNone,         EnemyMoveGroundTurn,   EnemyMoveLRStraight,   EnemyMoveLRRoundTripA,
    EnemyMoveLRRoundTripB, EnemyMoveUDStraight,   EnemyMoveUDRoundTripA, EnemyMoveUDRoundTripB,
    EnemyMoveCircle,       EnemyMoveCharge,       EnemyMoveHoming,       EnemyMoveBoss,
};

void Enemy::WalkTurn(double speed, int mode, Enemy* c, Player* player) {
    (void)player;
    const PlayScene* s = g_lpPlayScene;
    c->m_dVX = c->GetDirSign() * speed;

    // One pixel further ahead than the character goes in this sub-step.
    Enemy ahead(*c);
    ahead.m_dVX = ahead.m_dVX < 0 ? ahead.m_dVX - 1 : ahead.m_dVX + 1;
    ahead.MoveX();

    if (s) {
        const int x = Trunc(ahead.m_dVX < 0 ? ahead.m_dX : ahead.m_dRight);
        int wall = 0;
        s->ProbeEdge(&ahead, x, Trunc(ahead.m_dY), x, Trunc(ahead.m_dBottom), &wall);
        if (wall != 0) {
            Flip(c);
            return;
        }
    }
    if (c->m_bFly) return;

    if (c->m_bTurnRequest) {
        Flip(c);
        c->m_dVX = -c->m_dVX;
        // Riding a character that moves: make up for how far it went in
        // this sub-step, twice when it went against the new facing.
        if (const Enemy* ridden = FindCharacter(c->m_nRideSerial)) {
            const double d = ridden->m_dX - c->m_dRideX;
            if ((c->m_nFacing == 1 && d < 0) || (c->m_nFacing != 1 && d > 0))
                c->m_dVX += 2 * d;
            else
                c->m_dVX += d;
        }
        c->m_bTurnRequest = 0;
        return;
    }
    if (mode == 1 || !s) return;

    // The ground ahead: a walker at a ledge turns back; one whose both feet
    // are over a gap walks on.
    int row = play::IDiv(Trunc(ahead.m_dBottom + 1.1), 32);
    if (row > s->m_ScrollY.nPaddedCells - 1) row = s->m_ScrollY.nPaddedCells - 1;
    const bool groundL = HitAt(s->CellIndex(ahead.m_nCellL, row), c->m_nTeam) != 0;
    const bool groundR = HitAt(s->CellIndex(ahead.m_nCellR, row), c->m_nTeam) != 0;
    if (groundL && !groundR)
        c->m_nFacing = 0;
    else if (groundR && !groundL)
        c->m_nFacing = 1;
}

int Enemy::LookAheadY(double speed, Enemy* c, Player* player) {
    (void)player;
    if (!c->m_bFly || speed == 0) return 0;
    c->m_dVY = speed;
    Enemy ahead(*c);
    ahead.MoveY();
    const PlayScene* s = g_lpPlayScene;
    if (!s) return 0;
    const int y = Trunc(speed < 0 ? ahead.m_dY : ahead.m_dBottom);
    int hit = 0;
    s->ProbeEdge(&ahead, Trunc(ahead.m_dX), y, Trunc(ahead.m_dRight), y, &hit);
    return hit != 0 ? 1 : 0;
}

int Enemy::Homing(GameObject* actor, GameObject* target, double v, int comp, int noFlee, int follow) {
    double ax, ay, tx, ty;
    if (follow) {
        actor->CalcScreenRect();
        target->CalcScreenRect();
        ax = actor->m_Sprite.nScrL + play::Shr(actor->m_Sprite.nDrawW, 1);
        ay = actor->m_Sprite.nScrT + play::Shr(actor->m_Sprite.nDrawH, 1);
        tx = target->m_Sprite.nScrL + play::Shr(target->m_Sprite.nDrawW, 1);
        ty = target->m_Sprite.nScrT + play::Shr(target->m_Sprite.nDrawH, 1);
    } else {
        ax = actor->m_dX + play::Shr(actor->m_nBodyW, 1);
        ay = actor->m_dY + play::Shr(actor->m_nBodyH, 1);
        tx = target->m_dX + play::Shr(target->m_nBodyW, 1);
        ty = target->m_dY + play::Shr(target->m_nBodyH, 1);
    }
    const double dx = ax - tx;
    const double dy = ay - ty;
    static const ScrollAxis kStill{};
    const ScrollAxis& sx = g_lpPlayScene ? g_lpPlayScene->m_ScrollX : kStill;
    const ScrollAxis& sy = g_lpPlayScene ? g_lpPlayScene->m_ScrollY : kStill;

    if (!noFlee && v < 0) {
        // Flight: diagonally away from the target.
        const double k = -v / std::sqrt(2.0);
        actor->m_dVX = dx < 0 ? -k : k;
        actor->m_dVY = dy < 0 ? -k : k;
        FaceBySpeed(actor);
        if (comp) {
            if (Scrolls(sx)) actor->m_dVX += sx.dSpeed;
            if (Scrolls(sy)) actor->m_dVY += sy.dSpeed;
        }
        return 0;
    }

    double d = std::sqrt(dx * dx + dy * dy);
    if (d == 0) d = 1;
    actor->m_dVX = -dx / d * v;
    actor->m_dVY = -dy / d * v;
    FaceBySpeed(actor);
    if (comp) {
        if (Scrolls(sx) && Scrolls(sy) && target->m_bFly && target->m_nKind == 1) {
            actor->m_dVX += sx.dSpeed;
            actor->m_dVY += sy.dSpeed;
        } else if (Scrolls(sx)) {
            // Close the horizontal gap in the steps the vertical one takes.
            if (std::fabs(dy) < 1) {
                actor->m_dVX += sx.dSpeed;
            } else {
                const double t = std::fabs(play::SafeDiv(dy, actor->m_dVY));
                actor->m_dVX = (v < 0 ? play::SafeDiv(dx, t) : -play::SafeDiv(dx, t)) + sx.dSpeed;
            }
        } else if (Scrolls(sy)) {
            if (std::fabs(dx) < 1) {
                actor->m_dVY += sy.dSpeed;
            } else {
                const double t = std::fabs(play::SafeDiv(dx, actor->m_dVX));
                actor->m_dVY = (v < 0 ? play::SafeDiv(dy, t) : -play::SafeDiv(dy, t)) + sy.dSpeed;
            }
        }
    }
    if (follow && std::fabs(dx) < 3 && std::fabs(dy) < 3) {
        actor->m_nFacing = target->m_nFacing;
        return 1;
    }
    return 0;
}

void Enemy::FaceTarget(GameObject* actor, const GameObject* target, double v) {
    if (target->m_dX + play::Shr(target->m_nBodyW, 1) > actor->m_dX + play::Shr(actor->m_nBodyW, 1)) {
        actor->m_dVX = v;
        actor->m_nFacing = 1;
    } else {
        actor->m_dVX = -v;
        actor->m_nFacing = 0;
    }
}

void Enemy::MoveInView(Enemy* c, Player* player, double v) {
    if (!g_lpPlayScene) return;
    const ScrollAxis& ax = g_lpPlayScene->m_ScrollX;
    c->CalcScreenRect();
    player->CalcScreenRect();
    const SpriteInfo& me = c->m_Sprite;
    const SpriteInfo& pl = player->m_Sprite;
    const double S = ax.dSpeed;
    const double W = ax.nPaddedPx - 640;
    const double cam = ax.dPos;

    // Where the character would be after this sub-step's move.
    auto lookAhead = [c]() {
        Enemy ahead(*c);
        ahead.MoveX();
        ahead.FixX();
        ahead.CalcScreenRect();
        return ahead;
    };

    if (Scrolls(ax)) {
        const double m = std::fabs(S + 1);
        if (c->m_nFacing != 1) {
            const double T = 608 - m;
            if (me.nScrL < T) {
                c->m_dVX = v;
                const Enemy ahead = lookAhead();
                if (ahead.m_Sprite.nScrL > T && ahead.m_dVX > S && cam > 0 && cam + S <= W) c->m_dVX = S;
            } else if (pl.nScrL < me.nScrL && me.nScrL > T && cam > 0 && cam + S <= W) {
                c->m_dVX = S - v;
            }
        } else {
            const double T = m + 32;
            if (me.nScrR > T) {
                c->m_dVX = -v;
                const Enemy ahead = lookAhead();
                if (ahead.m_Sprite.nScrR < T && ahead.m_dVX < S && cam + S > 0 && cam < W) c->m_dVX = S;
            } else if (pl.nScrR > me.nScrR && me.nScrR < T && cam + S > 0 && cam < W) {
                c->m_dVX = S + v;
            }
        }
        return;
    }
    if (c->m_nFacing != 1) {
        if (me.nScrL < 608)
            c->m_dVX = v;
        else if (pl.nScrL < me.nScrL && me.nScrL > 624)
            c->m_dVX = -v;
    } else {
        if (me.nScrR > 32)
            c->m_dVX = -v;
        else if (pl.nScrR > me.nScrR && me.nScrR < 16)
            c->m_dVX = v;
    }
}
