// Every character other than the player, built from a cell's definition,
// carrying one item that applies when it is defeated or ends.
#pragma once

#include <cstdint>
#include <list>

#include "play/character.h"
#include "play/item.h"
#include "play/shot.h"

class Player;

class Enemy : public Character {
public:
    Enemy() = default;
    ~Enemy() override = default;
    Enemy(const Enemy&) = default;             // the copy has no contact memory and no actions
    Enemy& operator=(const Enemy&) = default;

    Item* GetCarriedItem() override { return &m_Item; }
    int FixX() override;
    int FixY() override;
    int MoveX() override;
    int MoveY() override;

    void SetParameter(int serial, const CharaDef* def, const Item* item);
    void SetPos(int column, int row, int bClamp);
    void SetSpeed();
    void CreateTimedList() { CreateContacts(); }
    void MakeActionList();
    void SetScale(int newScale, int oldScale);
    static void DecodeCondition(int32_t* dist, int32_t* type, int b);
    int TestCondition(const Player* player, int32_t* latch, int dist, int type) const;
    int TestAction(const Player* player, ActionRecord* rec);
    int CheckSwitch(uint32_t* groupBits);
    int CheckTrigger(uint32_t groupBits);
    // Territory, movement and actions; 1 when the character's life ran out.
    int DoActions(Player* player, ShotList* shots);
    void Draw(SD* target, int still);
    int DrawDead(SD* target, int still);
    void StartAnimation(const ActionRecord* rec);
    void PlaySoundIfNear(const Player* player, int code, int mode) const;

    // Movement helpers of the movers (and of the shots' aiming).
    static void WalkTurn(double speed, int mode, Enemy* c, Player* player);
    static int LookAheadY(double speed, Enemy* c, Player* player);
    static int Homing(GameObject* actor, GameObject* target, double v, int comp, int noFlee, int follow);
    static void FaceTarget(GameObject* actor, const GameObject* target, double v);
    static void MoveInView(Enemy* c, Player* player, double v);
    // A jump at speed v when not falling, bumped or knocked back.
    static void Jump(Enemy* c, double v);

    int32_t m_bState = 0;
    Item m_Item;
    uint32_t m_dwSwitchMask = 0;
    uint32_t m_dwGroupBits = 0;
    int32_t m_nTriggerMode = 0;
    int32_t m_bSkipViewX = 0, m_bSkipViewY = 0;
    int32_t m_bInView = 0;
    double m_dSpeed = 0;
    double m_dSubSpeed = 0;
    int32_t m_nLegCount = 0;
    int32_t m_bTerritoryLatch = 0;
    int32_t m_nTerritoryDist = 0;
    int32_t m_nTerritoryType = 0;
    int32_t m_nMoveSpan = 0;
    int32_t m_nCircleDirX = 1, m_nCircleDirY = 1;
    double m_dChargeVX = 0, m_dChargeVY = 0;
    int32_t m_bActivated = 0;
    int32_t m_bJumpedOnce = 0;
    play::NullOnCopy<play::PoolList<ActionRecord>> m_lpActions;
};

// The characters of the running stage, in placement order. A std::list:
// nodes stay put while team lists and riders refer to them.
using CharacterList = std::list<Enemy>;
extern CharacterList* g_lpCharacterList;

// Finds a character of the list by serial (null when gone).
Enemy* FindCharacter(int serial);

// Decrements *n; at 0 or below stores 0 and answers 1.
int CountDown(int32_t* n);

// Movers by movement type 0-11 (a character's byte 12).
using EnemyMoveFn = void (*)(Enemy* c, Player* player);
extern const EnemyMoveFn g_EnemyMoveTable[12];
// Action handlers by action kind 0-11; 1 when the character's life ran out.
using EnemyActionFn = int (*)(Enemy* c, ActionRecord* rec, Player* player, ShotList* shots);
extern const EnemyActionFn g_EnemyActionTable[12];
