/*
 * Moves a character through a stage that runs several sub steps to a frame, and keeps its life and
 * knockback. Definition and action values are scaled by the stage header's sub step figures, so
 * the header must be filled before ResetParam or BuildActionTimes runs. Block collision sets
 * m_nFootCell and calls Land or HitCeiling; standing and the vertical push depend on that cell.
 * Knockback sets a push, ApplyPushY works its vertical part into the speed, and the decay methods
 * wear it down. ChangeLife sets up the gauge that DrawLifeGauge then plays out.
 */
#include "play/character.h"

#include <algorithm>
#include <cmath>

#include "app/shell_services.h"
#include "platform/gfx/gfx.h"
#include "play/play_math.h"
#include "play/play_scene.h"
#include "play/shot.h"

using play::CMod;
using play::SafeDiv;
using play::Trunc;

namespace {

// A block-map cell by index, bounds-tested; an empty map gives a zero cell.
const BlockDef& MapCell(int index) {
    static const BlockDef kEmpty{};
    if (g_BlockMap.empty()) {
        LogOutOfRange();
        return kEmpty;
    }
    return CheckedAt(g_BlockMap, index);
}

// The block underfoot blocks this character (a set cell whose hit is not 0).
bool OnBlock(const Character& c) { return c.m_nFootCell >= 0 && GetBlockHit(MapCell(c.m_nFootCell), c.m_nTeam) != 0; }

// Read unsigned so that a stored 255 stays 255, which ChangeLife takes as life that cannot change.
int MaxLife(const Character& c) { return static_cast<uint8_t>(c.m_Def.m_nLife); }

constexpr double kEpsilon = 1e-8;

// Opposite directions by more than the epsilon.
bool Opposed(double push, double v) { return (push > kEpsilon && v < -kEpsilon) || (push < -kEpsilon && v > kEpsilon); }

} // namespace

const int g_ActionSoundTable[27] = {
    11, 11, 12, 13, 14, 12, 13, 14, 12, 13, 14, 15, 14, 14, // 0-13
    12, 13, 16, 16, 16, 16, 11, 13, 7,  7,  7,  7,  -1,     // 14-26
};

// Upward speed is negative, so this is the number of sub steps gravity needs to use it up, plus
// one frame's worth. Speed -6 with gravity 0.5 and 4 sub steps gives 4 + 12 = 16.
int FramesToApex(double speed) {
    return Trunc(g_StageHeader.m_nSubSteps - SafeDiv(speed, g_StageHeader.m_dGravityStep));
}

double ByteToAccel(int b) { return SafeDiv(b * 0.01, g_StageHeader.m_dSubSteps2); }

double ByteToSpeed(int b) { return SafeDiv(b, g_StageHeader.m_dSubSteps); }

void PlayActionSound(int code) {
    const int n = play::TableAt(g_ActionSoundTable, code, -1);
    if (n != -1) PlaySe(n);
}

void Character::ResetParam(const CharaDef* def) {
    m_dPushX = m_dPushY = 0;
    m_bKnockedBack = 0;
    m_dPrevPushY = 0;
    m_bRiseEnded = 0;
    m_bJumped = 0;
    m_bHeadBump = 0;
    m_nAirSteps = 0;
    m_nFootCell = -1;
    m_bFinished = 0;
    m_nDeathFrames = 0;
    ClearContacts();
    m_bTurnRequest = 0;
    m_bRiding = 0;
    m_nRideSerial = 0;
    m_nLife = 0;
    m_nGaugeTimer = 0;
    m_dGaugeDelta = 0;
    m_dGaugeStep = 0;
    m_nGaugeLen = 0;
    // With no foot cell yet, the character counts as falling until Land clears this.
    m_bFalling = 1;

    // With a null def the old m_Def stays and still sets friction and top speed below, but life
    // stays 0.
    if (def) {
        m_Def = *def;
        m_nLife = static_cast<uint8_t>(def->m_nLife);
        m_bTransparent = def->m_nTransparent != 0 ? 1 : 0;
    }

    m_bActTransparent = 0;
    m_dFriction = ByteToAccel(m_Def.m_nFriction);
    m_dMaxSpeed = ByteToSpeed(m_Def.m_nMaxSpeed);
}

void Character::BuildActionTimes(ActionRecord* rec, const ActionPage& page) const {
    const int timing = page.m_nTiming;
    const int interval = page.m_nInterval;
    const int useTime = page.m_nUseTime;

    rec->nReady = 0;
    rec->nExtra = 0;
    // Times are in frames, six per unit, until the end of the method. Interval 5 and timing 2 give
    // 30 and a cooldown of 18, which 4 sub steps turn into 120 and 72.
    rec->nInterval = interval * 6;
    rec->nCoolDown = rec->nInterval - timing * 6;
    if (rec->nCoolDown < 0) rec->nCoolDown = 0;
    rec->nUseLen = useTime * 6;
    if (useTime != 0) rec->nUseStep = play::IDiv(useTime * 6, useTime);

    rec->dSpeed = SafeDiv(page.m_nSpeed, g_StageHeader.m_dSubSteps);
    rec->dMaxSpeed = play::IDiv(page.m_nMaxSpeed, g_StageHeader.m_nSubSteps);

    switch (page.m_nKind) {
    case 2: rec->dSpeed = JumpSpeedForHeight(useTime); break;
    case 5:
        // Covers byte 13 x 16 pixels over the use time.
        rec->dSpeed = SafeDiv(play::IDiv(Trunc(page.m_nImpact * 32 / 2), useTime * 6), g_StageHeader.m_dSubSteps);
        break;
    case 7:
        rec->dSpeed = SafeDiv(SafeDiv(page.m_nSpeed, g_StageHeader.m_dSubSteps), g_StageHeader.m_dSubSteps) * (1.0 / 60);
        break;
    case 8: rec->dWarpDist = Trunc(useTime * 32 / 2); break;
    default: break;
    }

    const int n = g_StageHeader.m_nSubSteps;
    rec->nInterval *= n;
    rec->nCoolDown *= n;
    rec->nUseLen *= n;
    rec->nUseStep *= n;
}

// Solves for the upward (negative) speed whose rise adds up to 16 pixels per unit of h when
// gravity is added before each move. With gravity step 1 and h 31 the radicand is 3969, its root
// 63 and the speed -32; the moves 31 + 30 + ... + 1 make 496 = 31 x 16. Kind 1 then starts
// slightly slower.
double Character::JumpSpeedForHeight(int h) const {
    const double g = g_StageHeader.m_dGravityStep;
    // A negative height would take the root of a negative: hold it at 0.
    double radicand = g * (g + h * 16 * 8);
    // The negated test also catches a NaN, which a plain <= 0 would let through.
    if (!(radicand > 0)) radicand = 0;
    double v = (-g - std::sqrt(radicand)) * 0.5;
    if (m_nKind == 1) v *= 0.99 - 0.025 * g_StageHeader.m_dGravity;
    return v;
}

// An upward push holds gravity off until it has decayed to 0.
void Character::ApplyGravity() {
    if (!m_bFly && !m_bRiding && m_dPushY >= 0) m_dVY += g_StageHeader.m_dGravityStep;
}

int Character::IsStanding() const {
    if (OnBlock(*this)) return 1;
    return m_bRiding ? 1 : 0;
}

void Character::Land() {
    m_dVY = 0;
    m_dAY = 0;
    m_bContactB = 1;
    m_nAirSteps = 0;
    m_bFalling = 0;
    m_bJumped = 0;
    m_bRiseEnded = 0;
    m_bKnockedBack = 0;
    if (m_Sprite.nImage != 1) m_bHeadBump = 0;
    // Lifts the feet to the last pixel above the block row. A bottom of 100 is 4 into its row, so
    // the character rises 5, to 95.
    m_dY -= CMod(Trunc(m_dBottom), 32) + 1;
    FixY();
}

void Character::HitCeiling() {
    m_bRiseEnded = 1;
    m_bJumped = 1;
    m_bContactT = 1;
    m_bHeadBump = 1;
    m_dVY = 0;
    m_dAY = 0;
    // Moves the head to the first pixel below the block row: a top of 70 is 6 into its row, so it
    // drops 26, to 96.
    m_dY += 32 - CMod(Trunc(m_dY), 32);
    FixY();
}

void Character::StopPushY(int turn) {
    m_bRiding = 0;
    // During a push the speed must stay, because ApplyPushY will subtract the previous push from
    // it.
    if (m_dPushY == 0) m_dVY = 0;
    if (m_Def.m_nMoveType == 1 && turn != 0) m_bTurnRequest = 1;
}

void Character::SavePos() {
    m_dSavedX = m_dX;
    m_dSavedY = m_dY;
    m_dSavedRight = m_dRight;
    m_dSavedBottom = m_dBottom;
}

void Character::RestorePos() {
    m_dX = m_dSavedX;
    m_dY = m_dSavedY;
    m_dRight = m_dSavedRight;
    m_dBottom = m_dSavedBottom;
}

// Returns 1 when life is at 0 after the change, else 0. Damage of 5 at life 20 of 20 leaves 15,
// and the 50-pixel gauge gets a change strip of -12.5 that fades over 60 draws.
int Character::ChangeLife(int delta) {
    const int maxLife = MaxLife(*this);
    if (maxLife == 255) return 0;
    // Healing is cut to the room left before the gauge uses it: +5 at 18 of 20 counts as 2, a
    // strip of 5 pixels.
    if (delta > 0 && delta > maxLife - m_nLife) delta = maxLife - m_nLife;
    m_nLife += delta;
    if (m_nLife < 0) m_nLife = 0;
    if (m_nLife > maxLife) m_nLife = maxLife;
    if (m_nLife <= 0) {
        m_nLife = 0;
        return 1;
    }
    if (delta == 0) return 0;
    m_nGaugeTimer = 120;
    m_nGaugeLen = play::IDiv(50 * m_nLife, maxLife);
    m_dGaugeDelta = SafeDiv(50.0 * delta, maxLife);
    m_dGaugeStep = m_dGaugeDelta * (1.0 / 60);
    return 0;
}

// Each call is one tick of the gauge, even with a null target, so it must run once per frame to
// keep its pace. Lost life is drawn to the right of the remaining bar, gained life over the bar's
// right end.
void Character::DrawLifeGauge(SD* target) {
    if (m_nGaugeTimer <= 0 || m_bFinished) return;
    const int x = m_Sprite.nScrL + (m_Sprite.nDrawW >> 1) - 25;
    const int y = m_Sprite.nScrT - 3;
    SD* sheet = &g_Surface[SURFACE_ACCESSORY];
    if (target) {
        DDBltFast(target, x, y, 50, 2, sheet, 0, 64, 1);
        if (m_nGaugeLen > 0) DDBltFast(target, x, y, m_nGaugeLen, 2, sheet, 0, m_nGaugeLen <= 16 ? 96 : 80, 1);
        if (m_dGaugeDelta < 0) {
            const int w = Trunc(-m_dGaugeDelta);
            if (w > 0) DDBltFast(target, x + m_nGaugeLen, y, w, 2, sheet, 0, 112, 1);
        } else {
            const int w = Trunc(m_dGaugeDelta);
            if (w > 0) DDBltFast(target, x + m_nGaugeLen - w, y, w, 2, sheet, 0, 128, 1);
        }
    }
    m_nGaugeTimer -= 1;
    // The timer starts at 120, so the first 60 calls each take off a sixtieth of the strip; the
    // bar then stands alone for the other 60.
    if (m_nGaugeTimer >= 60) m_dGaugeDelta -= m_dGaugeStep;
    else m_dGaugeDelta = 0;
}

void Character::Knockback(int power, double dx, double dy) {
    power = play::Wrap8(power);
    if (power == 0) return;
    LaunchSpeed(&m_dPushX, &m_dPushY, power, dx, dy);
    // Motion against the new push is dropped so that it does not cancel part of it; m_dVX is left
    // as it is.
    if (m_dAX != 0 && Opposed(m_dPushX, m_dAX)) m_dAX = 0;
    if (m_dAY != 0 && Opposed(m_dPushY, m_dAY)) m_dAY = 0;
    if (Opposed(m_dPushY, m_dVY)) m_dVY = 0;
    m_bKnockedBack = 1;
}

void Character::KnockbackFrom(const Character& other) { Knockback(other.m_Def.m_nImpact, other.m_dVX, other.m_dVY); }

void Character::KnockbackByDir(const Shot& shot) {
    const int power = shot.m_Record.b[3];
    if (shot.m_bFree) Knockback(power, shot.m_dVX, shot.m_dVY);
    else Knockback(power, shot.GetDirSign(), 0);
}

// Off the ground only the change since the last call is added, since the speed still holds the
// earlier push. A push of 3 that decays to 2.75 adds 3, then -0.25. A flying character gets the
// whole push on each call.
void Character::ApplyPushY() {
    if (m_dPushY == 0) return;
    if (m_bFly) {
        m_dVY += m_dPushY;
    } else if (m_dPushY > 0 && (OnBlock(*this) || m_bRiding)) {
        // A downward push has nowhere to go on a block or a mount.
        m_dPushY = 0;
    } else {
        m_dVY = m_dVY - m_dPrevPushY + m_dPushY;
    }
    m_dPrevPushY = m_dPushY;
}

// m_dSubSteps calls take 1 off the push. It stops at 0 rather than changing sign: 0.1 with a step
// of 0.25 becomes 0.
void Character::DecayPushX() {
    const double step = SafeDiv(1, g_StageHeader.m_dSubSteps);
    if (m_dPushX > 0) {
        m_dPushX -= step;
        if (m_dPushX < 0) m_dPushX = 0;
    } else if (m_dPushX < 0) {
        m_dPushX += step;
        if (m_dPushX > 0) m_dPushX = 0;
    }
}

void Character::DecayPushY() {
    const double step = SafeDiv(1, g_StageHeader.m_dSubSteps);
    if (m_dPushY > 0) {
        m_dPushY -= step;
        if (m_dPushY < 0) m_dPushY = 0;
    } else if (m_dPushY < 0) {
        m_dPushY += step;
        if (m_dPushY > 0) m_dPushY = 0;
    }
}

// Turns facing-relative codes into fixed ones: 0 is forward and 1 backward, giving 2 (left) or 3
// (right), while 6 and 7 are the front and back side of the other object. Without that object they
// give -1, which the callers' switches ignore.
int Character::ResolveDirection(int code, const GameObject* other) const {
    switch (code) {
    case 0: return m_nFacing == 1 ? 3 : 2;
    case 1: return m_nFacing == 1 ? 2 : 3;
    case 6: return other ? (other->m_nFacing == 1 ? 9 : 8) : -1;
    case 7: return other ? (other->m_nFacing == 1 ? 8 : 9) : -1;
    default: return code;
    }
}

void Character::Accelerate(const ActionRecord* rec) {
    const double s = rec->dSpeed;
    // A speed of 0 is a full stop, not a push of nothing.
    if (s == 0) m_dVX = m_dVY = m_dAX = m_dAY = 0;
    switch (ResolveDirection(rec->page.m_nDirection, nullptr)) {
    case 2: m_dVX -= s; break;
    case 3: m_dVX += s; break;
    case 4: m_dVY -= s; break;
    case 5: m_dVY += s; break;
    default: break;
    }
}

// A value already beyond the cap is left alone, not pulled back: with cap 3, an acceleration of -5
// stays -5 when pushed left.
void Character::AccelerateToCap(const ActionRecord* rec) {
    const double s = rec->dSpeed;
    const double cap = rec->dMaxSpeed;
    if (s == 0) m_dAX = m_dAY = 0;
    auto down = [&](double* a) {
        if (*a > -cap) {
            *a -= s;
            if (*a < -cap) *a = -cap;
        }
    };
    auto up = [&](double* a) {
        if (*a < cap) {
            *a += s;
            if (*a > cap) *a = cap;
        }
    };
    switch (ResolveDirection(rec->page.m_nDirection, nullptr)) {
    case 2: down(&m_dAX); break;
    case 3: up(&m_dAX); break;
    case 4: down(&m_dAY); break;
    case 5: up(&m_dAY); break;
    default: break;
    }
}

// Moves first and tests afterwards, returning 1 if the new place is inside the stage and free. A
// direction that matches no case moves nothing but is still tested. The call overwrites any
// position saved earlier.
int Character::TeleportRelative(const ActionRecord* rec, const GameObject* other) {
    const double d = rec->dWarpDist;
    const int dir = ResolveDirection(rec->page.m_nDirection, other);
    SavePos();
    switch (dir) {
    case 2: m_dX -= d; FixX(); break;
    case 3: m_dX += d; FixX(); break;
    case 4: m_dY -= d; FixY(); break;
    case 5: m_dY += d; FixY(); break;
    case 8:
    case 9:
    case 10:
    case 11: {
        if (!other) break;
        const int halfW = m_nBodyW >> 1;
        const int otherHalfW = other->m_nBodyW >> 1;
        if (dir == 8) m_dX = other->m_dX + otherHalfW - d - halfW;
        else if (dir == 9) m_dX = other->m_dX + otherHalfW + d - halfW;
        else m_dX = other->m_dX + otherHalfW - halfW;
        FixX();
        const double dy = dir == 10 ? -d : (dir == 11 ? d : 0.0);
        if (m_bFly) m_dY = other->m_dY + (other->m_nBodyH >> 1) - (m_nBodyH >> 1) + dy;
        else m_dY = other->m_dBottom - (m_nBodyH - 1) + dy;
        FixY();
        break;
    }
    default: break;
    }
    if (IsInStage(1) && !(g_lpPlayScene && g_lpPlayScene->IsBlocked(this))) return 1;
    RestorePos();
    // FixY and FixX may have run for the refused place, so they run again for the restored one.
    FixY();
    FixX();
    return 0;
}

void Character::TickTimedList() {
    if (!m_lpContacts) return;
    play::PoolList<ContactEntry>& list = *m_lpContacts;
    for (auto it = list.begin(); it != list.end();) {
        // An entry added with n steps is removed on the nth call; one added with 0 or less goes on
        // the next.
        if (--it->nSteps <= 0)
            it = list.erase(it);
        else
            ++it;
    }
}

// The list is made on first use. A serial added twice has two entries, so HasContact finds it
// until the longer one runs out.
void Character::AddContact(int serial, int steps) {
    if (!m_lpContacts) m_lpContacts.Make();
    m_lpContacts->push_back(ContactEntry{serial, steps});
}

int Character::HasContact(int serial) const {
    if (!m_lpContacts) return 0;
    for (const ContactEntry& e : *m_lpContacts) {
        if (e.nSerial == serial) return 1;
    }
    return 0;
}
