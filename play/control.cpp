/*
 * Turns one input state into the player's speeds, facing and walking animation, and then turns
 * those speeds into movement. ControlPlayer writes the velocity directly when there is no inertia,
 * or builds up the separate inertia speeds m_dAX and m_dAY. MoveX and MoveY add those inertia
 * speeds to the velocity and change the position. The velocity must therefore be cleared or
 * assigned anew before each move, or the inertia would be added again and again.
 */
#include <cmath>

#include "play/play_math.h"
#include "play/play_scene.h"
#include "play/player.h"

namespace {

enum AccelDir { ACCEL_LEFT = 0, ACCEL_RIGHT = 1, ACCEL_UP = 2, ACCEL_DOWN = 3 };

// Moves an inertia speed toward -cap (negative) or +cap by step, doubled while
// it still points the other way when quick reversal is on.
void Inertia(double* a, int sign, double step, double cap, bool quickTurn) {
    if (sign < 0) {
        // A speed already beyond the cap is left alone, not pulled back. Only an overshoot made by
        // this step is trimmed: 3.9 plus 0.2 with a cap of 4 ends at 4.
        if (*a > -cap) {
            *a -= (quickTurn && *a > 0) ? 2 * step : step;
            if (*a < -cap) *a = -cap;
        }
    } else {
        if (*a < cap) {
            *a += (quickTurn && *a < 0) ? 2 * step : step;
            if (*a > cap) *a = cap;
        }
    }
}

} // namespace

int PlayScene::ControlPlayer(Player* p, InputState* input) {
    const int inertia = p->m_Def.m_nInertia;
    const double s = p->m_dWalkSpeed;

    if (p->m_bFly) {
        // InputAccel touches just the axes that are pressed, so the other axis would keep its old
        // velocity without this.
        p->m_dVX = p->m_dVY = 0;
        const int code = input->nDirCode;
        if (inertia != 0 || code == 5) p->Stop();
        // A diagonal splits the speed over both axes so that it is no faster than a straight move:
        // 4 becomes about 2.83 on each.
        const double d = s / std::sqrt(2.0);
        // The codes run left to right and top to bottom, from 1 for up-left to 9 for down-right,
        // with 5 for no direction.
        switch (code) {
        case 1: p->InputAccel(ACCEL_LEFT, d); p->InputAccel(ACCEL_UP, d); break;
        case 2: p->InputAccel(ACCEL_UP, s); break;
        case 3: p->InputAccel(ACCEL_RIGHT, d); p->InputAccel(ACCEL_UP, d); break;
        case 4: p->InputAccel(ACCEL_LEFT, s); break;
        case 6: p->InputAccel(ACCEL_RIGHT, s); break;
        case 7: p->InputAccel(ACCEL_LEFT, d); p->InputAccel(ACCEL_DOWN, d); break;
        case 8: p->InputAccel(ACCEL_DOWN, s); break;
        case 9: p->InputAccel(ACCEL_RIGHT, d); p->InputAccel(ACCEL_DOWN, d); break;
        default: break;
        }
        if (code != 5) StartWalkAnime(p);
        // Carried along by a scrolling view.
        if (m_ScrollX.dSpeed != 0 && !m_ScrollX.bAtLimit) p->m_dVX += m_ScrollX.dSpeed;
        // Both scroll speeds are added after the switch, because without inertia InputAccel
        // assigns the velocity and would overwrite them.
        if (m_ScrollY.dSpeed != 0 && !m_ScrollY.bAtLimit) p->m_dVY += m_ScrollY.dSpeed;
        return p->DoActions(input);
    }

    const bool left = (input->wDir & INPUT_LEFT) != 0;
    const bool right = (input->wDir & INPUT_RIGHT) != 0;
    if (inertia == 0) {
        // Left is tested first, so it wins when both keys are held.
        if (left) {
            p->InputAccel(ACCEL_LEFT, s);
            p->m_nFacing = 0;
        } else if (right) {
            p->InputAccel(ACCEL_RIGHT, s);
            p->m_nFacing = 1;
        } else {
            p->Stop();
        }
    } else if (inertia == 1 || inertia == 2) {
        // MoveX adds m_dAX to this. Left uncleared, an inertia speed of 2 would give 2, 4, 6 over
        // successive steps.
        p->m_dVX = 0;
        if (left) {
            p->InputAccel(ACCEL_LEFT, s);
            p->m_nFacing = 0;
        } else if (right) {
            p->InputAccel(ACCEL_RIGHT, s);
            p->m_nFacing = 1;
        } else if (p->m_bWalking) {
            // No stop: the inertia speed runs on.
            Anime_Set(&p->m_Sprite.anime, PLAYER_STAND);
            p->m_bWalking = 0;
        }
    }
    if ((left || right) && !p->m_bWalking) {
        const int pattern = Anime_GetPattern(&p->m_Sprite.anime);
        // Another pattern, such as an action pose, is not interrupted. m_bWalking then stays 0, so
        // the walk is tried again on the next call.
        if (pattern == PLAYER_STAND || pattern == PLAYER_WALK) {
            Anime_Set(&p->m_Sprite.anime, PLAYER_WALK);
            p->m_bWalking = 1;
        }
    }
    return p->DoActions(input);
}

void PlayScene::StartWalkAnime(Player* p) {
    if (p->m_bWalking) return;
    const int pattern = Anime_GetPattern(&p->m_Sprite.anime);
    if (pattern == PLAYER_STAND || pattern == PLAYER_WALK) {
        Anime_Set(&p->m_Sprite.anime, PLAYER_WALK);
        p->m_bWalking = 1;
    }
}

void Player::InputAccel(int direction, double v) {
    const int type = m_Def.m_nInertia;
    if (type == 0) {
        switch (direction) {
        case ACCEL_LEFT: m_dVX = -v; break;
        case ACCEL_RIGHT: m_dVX = v; break;
        case ACCEL_UP: m_dVY = -v; break;
        case ACCEL_DOWN: m_dVY = v; break;
        default: break;
        }
        return;
    }
    if (type != 1 && type != 2) return;
    // With v = 6 and 2 sub-steps the inertia speed changes by 0.05 a call.
    const double a = play::SafeDiv(v, g_StageHeader.m_dSubSteps) / 60;
    const bool quickTurn = type == 1;
    switch (direction) {
    case ACCEL_LEFT: Inertia(&m_dAX, -1, a, m_dMaxSpeed, quickTurn); break;
    case ACCEL_RIGHT: Inertia(&m_dAX, 1, a, m_dMaxSpeed, quickTurn); break;
    case ACCEL_UP: Inertia(&m_dAY, -1, a, m_dMaxSpeed, quickTurn); break;
    case ACCEL_DOWN: Inertia(&m_dAY, 1, a, m_dMaxSpeed, quickTurn); break;
    default: break;
    }
}

// Leaves m_dAX and m_dAY alone, so inertia carries on. On foot the vertical speed is kept too, so
// letting go of the keys does not halt a jump or fall.
void Player::Stop() {
    m_dVX = 0;
    if (m_bFly) m_dVY = 0;
    if (m_bWalking) {
        Anime_Set(&m_Sprite.anime, PLAYER_STAND);
        m_bWalking = 0;
    }
}

int Player::MoveX() {
    if (m_dPushX != 0) {
        m_dVX = m_dPushX;  // a push overrides input and inertia
    } else if (m_dAX != 0) {
        ApplyFriction(&m_dAX);
        if (m_nGimmickTimer != 0) {
            // The same step as InputAccel's, times the gimmick value less 1: walk speed 6, 2
            // sub-steps and a value of 3 give 0.1. A value of 1 changes nothing.
            const double g =
                play::SafeDiv(m_dWalkSpeed, g_StageHeader.m_dSubSteps) / 60 * (m_dGimmickValue - 1);
            if (m_nGimmickType == 3) {
                if (m_dAX > 0) m_dAX += g;
                else m_dAX -= g;
            } else if (m_nGimmickType == 4) {
                // Type 4 brakes towards zero and stops there, so that the brake cannot push the
                // player backwards: 0.06 less 0.1 becomes 0.
                if (m_dAX > 0) {
                    m_dAX -= g;
                    if (m_dAX < 0) m_dAX = 0;
                } else if (m_dAX < 0) {
                    m_dAX += g;
                    if (m_dAX > 0) m_dAX = 0;
                }
            }
        }
        m_dVX += m_dAX;
    }
    // Applied to the final sum, so pushes and scroll speed are limited as well as input.
    const double cap = g_StageHeader.m_dSpeedCap;
    if (m_dVX > cap) m_dVX = cap;
    else if (m_dVX < -cap) m_dVX = -cap;
    m_dX += m_dVX;
    FixX();
    return 0;
}

int Player::MoveY() {
    ApplyPushY();
    // A push still active after ApplyPushY suspends the flight inertia, as m_dPushX does in MoveX.
    if (m_dPushY == 0 && m_bFly && m_dAY != 0) {
        ApplyFriction(&m_dAY);
        m_dVY += m_dAY;
    }
    const int r = MoveYBySpeed(m_bFly ? 0 : 2);
    FixY();
    // On foot, reaching the border below the stage's last row ends the life.
    if (!m_bFly && (r == 5 || r == 6)) return 7;
    return r;
}
