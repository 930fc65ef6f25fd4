// The part common to the player and every other character: life and its
// gauge, knock-back pushes, jump and contact flags, riding, the saved box,
// two hit boxes, the memory of recent body contacts, transparency; and the
// run-time form of an action page.
#pragma once

#include <cstdint>
#include <vector>

#include "play/game_object.h"
#include "play/owned.h"

class Item;
class Shot;

// A hit box: the world box, then {dx, dy, w, h} at the current scale and at scale 1.
struct HitBox {
    DRect box;
    int32_t dx = 0, dy = 0, w = 0, h = 0;
    int32_t bdx = 0, bdy = 0, bw = 0, bh = 0;
};

// A character touched recently: its serial and the sub-steps left.
struct ContactEntry {
    int32_t nSerial;
    int32_t nSteps;
};

// The run-time form of an action page.
struct ActionRecord {
    ActionPage page{};
    int32_t nList = 0;      // the player's list 0-4
    int32_t nReady = 0;
    int32_t nInterval = 0;
    int32_t nCoolDown = 0;  // -9999 idle (player's button lists)
    int32_t nUseLen = 0;
    int32_t nUseStep = 0;
    int32_t nRemain = 0;
    int32_t nExtra = 0;
    int32_t bStarted = 0;
    int32_t bLatch = 0;
    int32_t nCondDist = 0;
    int32_t nCondType = 0;
    double dSpeed = 0;
    double dMaxSpeed = 0;
    double dWarpDist = 0;
    int32_t bOnce = 0;
    int32_t bWaitRelease = 0;
};

constexpr int COOLDOWN_IDLE = -9999;

class Character : public GameObject {
public:
    Character() = default;
    ~Character() override = default;
    Character(const Character&) = default;            // the copy has no contact memory
    Character& operator=(const Character&) = default;

    void Copy(const Character& other) { *this = other; }
    virtual Item* GetCarriedItem() { return nullptr; }
    virtual int FixX() { return 0; }
    virtual int FixY() { return 0; }
    virtual int MoveX() { return 0; }
    virtual int MoveY() { return 0; }

    void ResetParam(const CharaDef* def);
    void BuildActionTimes(ActionRecord* rec, const ActionPage& page) const;
    double JumpSpeedForHeight(int h) const;
    void ClearContacts() { m_bContactL = m_bContactR = m_bContactT = m_bContactB = 0; }
    void ApplyGravity();
    int IsStanding() const;
    void Land();
    void HitCeiling();
    void StopPushY(int turn);
    void SavePos();
    void RestorePos();
    int ChangeLife(int delta);
    void Knockback(int power, double dx, double dy);
    void KnockbackFrom(const Character& other);
    void KnockbackByDir(const Shot& shot);
    void ApplyPushY();
    void DecayPushX();
    void DecayPushY();
    void Accelerate(const ActionRecord* rec);
    void AccelerateToCap(const ActionRecord* rec);
    int TeleportRelative(const ActionRecord* rec, const GameObject* other);
    void CreateContacts() { m_lpContacts.Make(); }
    void TickTimedList();
    void AddContact(int serial, int steps);
    int HasContact(int serial) const;
    void DrawLifeGauge(SD* target);
    // Resolves a move or warp direction code (front/back by the facing; for
    // warps in front of / behind the other actor by its facing).
    int ResolveDirection(int code, const GameObject* other) const;

    double m_dPushX = 0, m_dPushY = 0;
    int32_t m_bKnockedBack = 0;
    double m_dPrevPushY = 0;
    int32_t m_bFalling = 0;
    int32_t m_bRiseEnded = 0;
    int32_t m_bJumped = 0;
    int32_t m_bHeadBump = 0;
    int32_t m_nAirSteps = 0;
    int32_t m_nFootCell = -1;   // block-map index of the block underfoot; -1 none
    int32_t m_bFinished = 0;
    int32_t m_nDeathFrames = 0;
    int32_t m_bContactL = 0, m_bContactR = 0, m_bContactT = 0, m_bContactB = 0;
    int32_t m_bTurnRequest = 0;
    int32_t m_bRiding = 0;
    int32_t m_nRideSerial = 0;
    double m_dRideX = 0, m_dRideY = 0, m_dRideRight = 0, m_dRideBottom = 0;
    double m_dSavedX = 0, m_dSavedY = 0, m_dSavedRight = 0, m_dSavedBottom = 0;
    CharaDef m_Def{};
    int32_t m_nLife = 0;
    int32_t m_nGaugeTimer = 0;
    double m_dGaugeDelta = 0;
    double m_dGaugeStep = 0;
    int32_t m_nGaugeLen = 0;
    play::NullOnCopy<play::PoolList<ContactEntry>> m_lpContacts;
    int32_t m_bTransparent = 0;
    int32_t m_bActTransparent = 0;
    HitBox m_HitA;  // bodies of other teams touch it
    HitBox m_HitB;  // shots hit it
};

// Sub-steps until gravity has used up a rise at this speed.
int FramesToApex(double speed);
double ByteToAccel(int b);
double ByteToSpeed(int b);
// Action sound by shot graphic 0-26; -1 none.
extern const int g_ActionSoundTable[27];
void PlayActionSound(int code);
