// The action kinds of the characters: one sub-step of a running action each.
// The cycles themselves (cool-down, remaining steps, the cost of kinds that
// do not wind up) are started by Enemy::DoActions.

#include "app/shell_services.h"
#include "platform/sound/sound.h"
#include "play/emitters.h"
#include "play/enemy.h"
#include "play/play_math.h"
#include "play/player.h"

namespace {

void Flip(GameObject* o) { o->m_nFacing = o->m_nFacing == 1 ? 0 : 1; }

bool OnUseStep(const ActionRecord* rec) { return play::CMod(rec->nRemain, rec->nUseStep) == 0; }

// Shots and summons: the pose, then after the wind-up one emission every use
// step; the life cost is paid at the first one, after it was emitted.
template <class Emit>
int RunEmission(Enemy* c, ActionRecord* rec, Player* player, int sound, Emit emit) {
    if (rec->nRemain <= 0) return 0;
    c->StartAnimation(rec);
    if (rec->nRemain <= rec->nUseLen) {
        if (OnUseStep(rec)) {
            c->PlaySoundIfNear(player, sound, 1);
            emit();
        }
        if (rec->nRemain == rec->nUseLen && c->ChangeLife(-static_cast<int>(rec->page.m_nLifeCost))) return 1;
    }
    rec->nRemain -= 1;
    return 0;
}

// On foot an up or down move ends at once.
bool VerticalOnFoot(Enemy* c, ActionRecord* rec) {
    const int dir = rec->page.m_nDirection;
    if (!c->m_bFly && (dir == 4 || dir == 5)) {
        rec->nRemain = 0;
        return true;
    }
    return false;
}

// The movement state of the movers turned back at a flip of the facing.
void TurnMovement(Enemy* c) {
    const int n = g_StageHeader.m_nSubSteps;
    const int span = c->m_nMoveSpan;
    const int step = c->m_Def.m_nSpeed;
    const double s = c->m_dSpeed;
    switch (c->m_Def.m_nMoveType) {
    case 3:
    case 6:
        // The way back is as long as the way out so far.
        c->m_nLegCount = span - c->m_nLegCount + 1;
        if (c->m_Def.m_nMoveType == 3)
            c->m_dVX = c->GetDirSign() * s;
        else
            c->m_dVY = c->GetDirSign() * s;
        break;
    case 4:
    case 7: {
        c->m_nWavePhase = 360 * n + 2 * step - c->m_nWavePhase;
        const double w = WaveSpeedCos(span, 2, &c->m_nWavePhase, 0, 0);
        c->m_nWavePhase += step;
        if (c->m_Def.m_nMoveType == 4)
            c->m_dVX = c->GetDirSign() * w * s;
        else
            c->m_dVY = c->GetDirSign() * w * s;
        break;
    }
    case 8: {
        const int p = c->m_nWavePhase;
        if (p >= 0 && p < 90 * n) {
            c->m_nWavePhase = 360 * n - p;
            c->m_nCircleDirX = -c->m_nCircleDirX;
            c->m_nCircleDirY = -c->m_nCircleDirY;
            c->m_nLegCount = 180 * n - c->m_nLegCount;
        } else if (p >= 90 * n && p < 180 * n) {
            c->m_nWavePhase = 180 * n - p;
            c->m_nCircleDirY = -c->m_nCircleDirY;
            c->m_nLegCount = 180 * n - c->m_nLegCount;
        } else if (p >= 180 * n && p < 270 * n) {
            c->m_nWavePhase = 360 * n - p;
            c->m_nCircleDirX = -c->m_nCircleDirX;
            c->m_nLegCount = 360 * n - c->m_nLegCount;
        } else if (p >= 270 * n && p < 360 * n) {
            c->m_nWavePhase = 360 * n - p;
            c->m_nCircleDirX = -c->m_nCircleDirX;
            c->m_nCircleDirY = -c->m_nCircleDirY;
            c->m_nLegCount = 180 * n - c->m_nLegCount;
        }
        c->m_dSpeed = -c->m_dSpeed;
        break;
    }
    default:
        break;
    }
}

} // namespace

int EnemyActNone(Enemy*, ActionRecord*, Player*, ShotList*) { return 0; }

int EnemyActShot(Enemy* c, ActionRecord* rec, Player* player, ShotList* shots) {
    // The shot graphic is also the sound code.
    return RunEmission(c, rec, player, rec->page.m_nGraphic, [&] { EmitShots(shots, c, rec, player); });
}

int EnemyActCharaSummon(Enemy* c, ActionRecord* rec, Player* player, ShotList*) {
    return RunEmission(c, rec, player, 0, [&] { EmitCharacters(c, rec, player); });
}

int EnemyActItemSummon(Enemy* c, ActionRecord* rec, Player* player, ShotList*) {
    return RunEmission(c, rec, player, 0, [&] { EmitItems(c, rec, player); });
}

int EnemyActJump(Enemy* c, ActionRecord* rec, Player*, ShotList*) {
    // One jump per cycle, on the first sub-step the character stands.
    const bool pending = rec->nRemain > 0;
    if (c->m_dVY >= 0 && c->IsStanding()) {
        c->m_bHeadBump = 0;
        rec->nRemain = 0;
        c->m_bJumpedOnce = 1;
        if (pending) Enemy::Jump(c, rec->dSpeed);
    }
    return 0;
}

int EnemyActMove(Enemy* c, ActionRecord* rec, Player*, ShotList*) {
    if (VerticalOnFoot(c, rec)) return 0;
    if (rec->nRemain > 0) {
        c->Accelerate(rec);
        rec->nRemain -= 1;
    }
    return 0;
}

int EnemyActAccelMove(Enemy* c, ActionRecord* rec, Player*, ShotList*) {
    if (VerticalOnFoot(c, rec)) return 0;
    if (rec->nRemain > 0) {
        c->AccelerateToCap(rec);
        rec->nRemain -= 1;
    }
    return 0;
}

int EnemyActWarp(Enemy* c, ActionRecord* rec, Player* player, ShotList*) {
    if (rec->nRemain > 0) {
        // A warp into a block is undone without a sound; either way once a cycle.
        if (c->TeleportRelative(rec, player)) PlaySe(SOUND_INVISIBLE);
        rec->nRemain = 0;
    }
    return 0;
}

int EnemyActTransparent(Enemy* c, ActionRecord* rec, Player*, ShotList*) {
    if (rec->nRemain > 0) {
        // Once a cycle, at its first step (a use time of 0 runs no cycle and stays silent).
        if (rec->nRemain == rec->nUseLen) PlaySe(SOUND_INVISIBLE);
        c->m_bActTransparent = 1;
        rec->nRemain -= 1;
    }
    return 0;
}

int EnemyActTurnAround(Enemy* c, ActionRecord* rec, Player*, ShotList*) {
    if (rec->nRemain > 0) {
        if (OnUseStep(rec)) {
            Flip(c);
            TurnMovement(c);
        }
        rec->nRemain -= 1;
    }
    return 0;
}

void Enemy::Jump(Enemy* c, double v) {
    if (c->m_bFalling || c->m_bHeadBump || c->m_bKnockedBack) return;
    c->m_dVY = v;
    c->m_bJumped = 1;
    c->m_bRiseEnded = 1; // characters do not rise further by holding
    c->m_bRiding = 0;
}

const EnemyActionFn g_EnemyActionTable[12] = {
    EnemyActNone,        EnemyActShot,       EnemyActJump, EnemyActCharaSummon,
    EnemyActItemSummon,  EnemyActMove,       EnemyActMove, EnemyActAccelMove,
    EnemyActWarp,        EnemyActTransparent, EnemyActTurnAround,
    EnemyActNone, // the player's sword
};
