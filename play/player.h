// The one character the user steers: its own shot list, five action lists
// bound to buttons, the jump state, the light, the block gimmick state, and
// the position fixes that make the camera follow it.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "platform/input/input.h"
#include "play/character.h"
#include "play/shot.h"

constexpr int PLAYER_LISTS = 5;  // lists 0-3 for buttons 1-4, list 4 automatic

// Animation pattern numbers of the player.
enum PlayerPattern { PLAYER_STAND = 0, PLAYER_WALK = 1, PLAYER_SWORD = 2, PLAYER_SHOT = 3 };

class Player : public Character {
public:
    Player() = default;
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    int FixX() override;
    int FixY() override;
    int MoveX() override;
    int MoveY() override;

    // Frees every list; safe to run more than once.
    void FreeLists();
    void StartStage(int serial, CharaDef* def);
    void SetBlockPos(int column, int row);
    void SetBlockX(int column);
    void SetBlockY(int row);
    int WarpToRecordPos(const ItemDefData* item);
    void CalcScreenRect();
    void UpdateHitBoxX();
    void UpdateHitBoxY();
    void SetScale(int newScale, int oldScale);
    void SetForm(int flight, int rescale);
    void ChangeMoveType(int flight);
    void PushOutOfBlocks();
    void PushOutOfBlocksNear();
    void SaveFacing() { m_nSavedFacing = m_nFacing; }
    void RestoreFacing() { m_nFacing = m_nSavedFacing; }
    void Draw(SD* target, int still);
    int DrawDeath(SD* target, int still);
    void DrawDarkness(SD* target);

    // Actions (player actions).
    void AddActionByButton(const ActionPage& page, const InputState* input);
    int AddActionRecord(const ActionPage& page, int list, const InputState* input);
    int DoActions(InputState* input);
    // Moves (player control).
    void InputAccel(int direction, double v);
    void Stop();

    // Item touching.
    int IsNotInHitList(int serial) const;
    void AddToHitList(int serial);
    void RemoveFromHitList(int serial);

    play::NullOnCopy<ShotList> m_pShotList;
    int32_t m_nLightSize = 0;
    int32_t m_nLightType = 0;
    int32_t m_bWalking = 0;
    int32_t m_nJumpHold = 0;
    int32_t m_bJumpReady = 0;
    int32_t m_bJumpForbidden = 0;
    double m_dWalkSpeed = 0;
    int32_t m_bJumpHandled = 0;
    int32_t m_bMoveKeysOff = 0;
    int32_t m_bActionKeysOff = 0;
    int32_t m_nSavedFacing = 0;
    int32_t m_bListBusy[PLAYER_LISTS] = {};
    play::NullOnCopy<std::vector<int32_t>> m_pHitList;   // serials of the items being touched
    play::NullOnCopy<play::PoolList<ActionRecord>> m_pActionList[PLAYER_LISTS];
    int32_t m_nGimmickType = 0;
    double m_dGimmickValue = 0;
    int32_t m_nGimmickTimer = 0;
    int32_t m_nSoundTimer = 0;
};

extern Player g_Player;

// The player's animation patterns (stand, walk, sword, shot/summon).
extern const AnimeCell* const g_PlayerAnime[4];
constexpr int PLAYER_ANIME_PATTERNS = 4;

// Light byte -> (size in pixels, type 0-6); other values leave both.
void DecodeLightByte(int b, int32_t* size, int32_t* type);
// Plays a sound at most once per 60 x sub-steps counts of *counter.
void PlaySoundThrottled(int sound, int32_t* counter);

// Stores a copy of a shot (with a new empty hit list) at the back of a shot
// list and registers the copy in the scene's team shot list.
void AddShotToList(ShotList* list, const Shot& shot);

// Player action handlers by action kind 0-13.
using PlayerActionFn = int (*)(Player* p, ActionRecord* r, InputState* input);
extern const PlayerActionFn g_PlayerActionTable[14];
