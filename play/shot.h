// A shot or an attached attack (the sword). Shots live by value in the
// player's list and the scene's list, and by address in the team lists.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "play/game_object.h"
#include "play/owned.h"

class Character;

// Bytes 10-29 of the action page that emitted the shot.
struct ShotRecord {
    int8_t b[20];
};
static_assert(sizeof(ShotRecord) == 20);

class Shot : public GameObject {
public:
    Shot() = default;
    ~Shot() override = default;
    Shot(const Shot&) = default;             // the copy starts without a hit list
    Shot& operator=(const Shot&) = default;

    void Init(int serial, GameObject* owner, int kind, ShotRecord* record, double x, double y, double vx, double vy);
    void CreateHitList() { m_pHitCharas.Make(); }
    int ClampX();
    int MoveX();
    int MoveY();
    int IsOut();
    int HitBlock();
    int Move(GameObject* target);
    void Draw(SD* target, int still);
    // The attached animation reports its end (pattern result -4).
    int AnimeEnded() const;
    int HasHit(int serial) const;
    void AddHit(int serial);

    int32_t m_bFree = 1;
    int32_t m_nLifeSteps = 0;
    int32_t m_bPierce = 0;
    int32_t m_bVanish = 0;
    int32_t m_bEnemyShot = 0;
    int32_t m_nMoveCount = 0;
    int32_t m_nOwnerSerial = -1;
    play::NullOnCopy<play::PoolList<int32_t>> m_pHitCharas;  // serials of the characters hit
    ShotRecord m_Record{};
};

using ShotList = play::PoolList<Shot>;

// Movers of free shots, one call per logic sub-step (the target is the player).
using ShotMoveFn = void (*)(Shot* shot, GameObject* target);
constexpr int SHOT_MOVE_COUNT = 5;
// By movement type (record byte 4): straight, aim, wave up, wave down, fall.
extern const ShotMoveFn g_ShotMoveTable[SHOT_MOVE_COUNT];
void ShotMoveNone(Shot* shot, GameObject* target);
void ShotMoveAimHero(Shot* shot, GameObject* target);
void ShotMoveWaveUp(Shot* shot, GameObject* target);
void ShotMoveWaveDown(Shot* shot, GameObject* target);
void ShotMoveFall(Shot* shot, GameObject* target);
// Keeps an attached shot beside its owner.
void ShotMoveAttached(Shot* shot, GameObject* owner);
