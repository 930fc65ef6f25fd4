// Scene 2: plays the stage held in the stage globals. A machine of nine
// states run once per drawn frame; it owns what all actors share during
// play (time, switches, collectables, camera, the scene's shots, messages,
// the bubble, the team lists). Every actor reaches it through g_lpPlayScene.
//
// Walks over the actor lists survive the removal of the element being
// visited (the walk goes on with the one after it); elements appended during
// a walk are visited by that walk when it reaches them (std::list order).
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "platform/input/input.h"
#include "play/enemy.h"
#include "play/item.h"
#include "play/player.h"
#include "play/pool.h"
#include "play/shot.h"
#include "stage/records.h"

struct SD;

// The members of one team, by address (the actors live in their own lists).
using TeamCharaList = play::PoolList<Character*>;
using TeamShotList = play::PoolList<Shot*>;

// States of the play scene; -1 set-up pending.
enum PlayState {
    PLAYSTATE_SETUP = -1,
    PLAYSTATE_FADEIN = 0,
    PLAYSTATE_INTRO = 1,
    PLAYSTATE_PLAY = 2,
    PLAYSTATE_MESSAGE = 3,
    PLAYSTATE_PAUSE = 4,
    PLAYSTATE_TALLY = 5,
    PLAYSTATE_CLEAR = 6,
    PLAYSTATE_GAMEOVER = 7,
    PLAYSTATE_FADEOUT = 8,
};

// Effect answers of item effects, team hits and item touching.
enum EffectAnswer { EFFECT_NONE = 0, EFFECT_CLEAR = 1, EFFECT_DEATH = 2, EFFECT_MESSAGE = 3 };

constexpr int PLAY_TEXT_SIZE = 2048;   // bubble and message texts with their NUL
constexpr int ACTOR_LIST_MAX = 50000;  // characters, items and shots per list
constexpr int TEAM_COUNT = 8;
constexpr int TIME_UNLIMITED = 601;

struct MessageRecord {
    char text[PLAY_TEXT_SIZE];
    int32_t width, height; // inner size: text extent + 1
    int32_t nSpare;
};

// One camera axis, in pixels of the padded block map.
struct ScrollAxis {
    double dPos = 0;
    int32_t bAtLimit = 0;
    int32_t nAxis = 0;      // 0 horizontal, 1 vertical
    int32_t nView = 0;      // 640 or 480
    int32_t nMin = 0;       // smallest view origin
    int32_t nMax = 0;       // largest view end
    int32_t nStageMin = 0;
    int32_t nStageMax = 0;
    int32_t nPad = 0;
    int32_t nPaddedPx = 0;
    int32_t nPaddedCells = 0;
    int32_t nPaddedShift = 0;
    double dSpeed = 0;      // auto-scroll per logic sub-step
    int32_t bFixed = 0;

    void Clamp();
    void Advance();
    // Scroll byte s: 121 fixed, else s tenths of a pixel per drawn frame; a
    // speed of 0 (follow) centres the view on the player at once.
    void SetSpeed(int s);
    // The speed part of SetSpeed alone (stage set-up).
    void SetSpeedOnly(int s);
};

class PlayScene {
public:
    PlayScene();
    ~PlayScene();
    PlayScene(const PlayScene&) = delete;
    PlayScene& operator=(const PlayScene&) = delete;

    // ---- scene data and states ----
    void Frame();
    void Init();
    void ResetCounters();
    int UseLife();
    int CheckPauseKey();
    int CountDownTime(int delta);
    void ClearActors(int bFreeTexts);
    int IsSwitchOn(uint32_t mask) const { return mask == 0 || (mask & m_dwSwitch) != 0; }

    void StateFadeIn();
    void StateIntro();
    void PlayStep();       // state 2
    void StateMessage();
    void StatePause();
    void StateTally();
    void StateClear();
    void StateGameOver();
    void StateFadeOut();

    // ---- play step ----
    // One logic sub-step k; false when it ended the frame.
    bool SubStep(int k);
    // Death: the scream and the player's finished flag.
    void Death();
    // Removes a character from its team list and erases it from the list;
    // answers the iterator after it.
    CharacterList::iterator RemoveCharacter(CharacterList::iterator it);
    void RemoveFromTeam(const Character* c);
    void RemoveShotFromTeam(const Shot* s);

    // ---- stage set-up ----
    void SetStage(StageHeader* header, std::vector<StageCell>* cells, CharacterList** list, std::vector<Item>* items);
    void SpawnCellCharacters(CharacterList* list, int column, int row, int32_t* serial, const CharaDef* def,
                             const Item* item);
    void SpawnCharacter(CharacterList* list, double x, double y, int pen, int facing, int dirCode, int reverse,
                        int32_t* serial);
    void SpawnItem(std::vector<Item>* items, double x, double y, int pen, int32_t* serial);

    // ---- contact results, effects and progression ----
    int ApplyEffect(const Item* item);
    int ApplyCarriedItem(Character* c);
    int FinishCharacter(Character* c);
    void TrimActorLists(ShotList* playerShots, CharacterList* charas, ShotList* sceneShots);
    int CountCollectables(const CharacterList* charas, const std::vector<Item>& items) const;
    void AddStageBonus();
    int NextStage();
    void SaveBest();

    // ---- block map and block collision ----
    int CellIndex(int column, int row) const;
    int ProbeEdge(const Character* a, int x0, int y0, int x1, int y1) const;
    // The same, with the hit of the chosen cell for the actor's team.
    int ProbeEdge(const Character* a, int x0, int y0, int x1, int y1, int* hit) const;
    int ProbeBottom(const Character* a) const;
    int ProbeCorners(int left, int top, int right, int bottom, int team) const;
    int HitBlockX(Character* a);
    int HitBlockLeft(Character* a);
    int HitBlockRight(Character* a);
    int HitBlockLR(Character* a);
    int HitBlockY(Character* a);
    int HitBlockTop(Character* a);
    int HitBlockBottom(Character* a);
    int LandOnBlock(Character* a);
    int LimitViewX(Player* p);
    int LimitViewY(Player* p);
    int IsBlocked(const Character* a) const;
    void ApplyBlockGimmick(Player* p);

    // ---- player control ----
    int ControlPlayer(Player* p, InputState* input);
    void StartWalkAnime(Player* p);

    // ---- solid characters ----
    int IsSolidFor(const GameObject* a, const Enemy& s) const;
    int OverlapSolid(const Character* a, const CharacterList* list, int ignoreSerial) const;
    int OverlapSolidList(const Character* a, const CharacterList* list) const;
    int PushBySolids(Character* a, CharacterList* list);
    void PushOutOfSolids(Character* a, CharacterList* list, int axis);
    int OnRiddenSolid(const Character* a) const;
    int OnAnySolid(const Character* a) const;
    int SolidCorners(const Character* a, const DRect& entry) const;
    int RideSolid(Character* a, CharacterList* list);
    // The characters of the list whose solid byte is 1, in list order: the
    // solid tests walk these instead of the whole list. The list is kept only
    // inside a logic sub-step, where every change to the character list marks
    // it stale; outside one (set-up, drawing, callers of their own) it is made
    // afresh at each call.
    const std::vector<const Enemy*>& SolidCandidates() const;
    void CharactersChanged() { m_bSolidsStale = 1; }

    // ---- team hits and item touching ----
    int HitTeams(Player* p, CharacterList* list);
    int DefeatEffect(Character* c);
    int TouchItems(Player* p, std::vector<Item>* items);

    // ---- drawing ----
    void DrawPlay(int still, int sound);
    void DrawStill(int still, int sound);
    void DrawPlayer(int still);
    int DrawCharacter(Enemy* c, int still);
    void DrawPlayerStill(int still);
    void DrawCharacterStill(Enemy* c, int still);
    bool CreateSurfaces(SD* table, const int* numbers, int count);
    void CreateDarkness(SD* mask, SD* hole);
    void DrawBack(SD* target);
    void DrawBlocks(SD* target, int layer);
    void CyclePalette();
    // The layers that follow the background (both DrawPlay and DrawStill).
    void DrawLayers(int still, int sound, bool bPlay);

    // ---- status bar, time, bubble and markers ----
    void DrawStatus(SD* target);
    void DrawTime(SD* target, int sound);
    void DrawBubble(SD* target, Player* p);
    void DrawMarkers(SD* target, CharacterList* list, int layer);
    void SetBubble(const char* text, int item, int queue);

    // ---- data (in the order of the scene's record) ----
    int32_t m_nState = PLAYSTATE_SETUP;
    int32_t m_nSubState = 0;
    using Handler = void (PlayScene::*)();
    Handler m_pfnState[9];
    int32_t m_nTime = 0;
    ShotList m_ShotList;
    int32_t m_nCount = 0;
    int32_t m_bHoldKey = 0;
    std::vector<MessageRecord> m_Messages;
    char m_szBubble[PLAY_TEXT_SIZE] = {};
    int32_t m_nBubbleW = 0, m_nBubbleH = 0;
    int32_t m_nBubbleItem = 0;
    int32_t m_nBubbleFrames = 0;
    uint32_t m_dwSwitch = 0;
    uint32_t m_dwGroup = 0;
    int32_t m_nCollected = 0;
    int32_t m_nCollectTotal = 0;
    int32_t m_nNextStage = 0;
    int32_t m_nSavedState = 0, m_nSavedSubState = 0;
    ScrollAxis m_ScrollX, m_ScrollY;
    int32_t m_nFrame = 0;
    int32_t m_nSubStep = 0;
    int32_t m_nCharaSerial = 0, m_nItemSerial = 0, m_nShotSerial = 0;
    int32_t m_nFps = 0;
    std::vector<TeamCharaList> m_TeamCharas;
    std::vector<TeamShotList> m_TeamShots;
    // A failed set-up draws nothing until the window closes.
    int32_t m_bSetupFailed = 0;
    mutable std::vector<const Enemy*> m_Solids;
    mutable int32_t m_bSolidsStale = 1;
    int32_t m_bInSubStep = 0;
    mutable const CharacterList* m_pSolidsOf = nullptr; // the list and its size the cache was made from
    mutable size_t m_nSolidsOfSize = 0;
};

extern PlayScene* g_lpPlayScene;

// The padded block map of the running stage.
extern std::vector<BlockDef> g_BlockMap;

// The play counters, shared with the select scene and the records.
extern int32_t g_nWorld;       // world (mode 0); -1 single stages, -2 a user's stage file
extern int32_t g_nStage;
extern int32_t g_nStartLives;
extern int32_t g_nLives;
extern int32_t g_nClearPercent;
extern int32_t g_nScore;
extern int32_t g_nRetryLives, g_nRetryScore;
extern char g_szPlayFile[260];

// The bitmap-list numbers the play scene creates.
extern const int g_PlaySurfaceList[26];

// Item sound codes 0-16 -> sound numbers.
extern const int g_ItemSoundTable[17];

// The team list of a team number (0-7; others use list 0, logged).
TeamCharaList& TeamCharas(PlayScene* s, int team);
TeamShotList& TeamShots(PlayScene* s, int team);

// Copies a text of at most PLAY_TEXT_SIZE - 1 bytes into a buffer of
// PLAY_TEXT_SIZE, cut on a CP932 character boundary.
void CopyPlayText(char* out, const char* text);

// Shutdown: the play scene's own data.
void FreePlayItems();
void FreeBlockMap();
void DestroyPlayer();
void DestroyCharacterList();

// A hash of the play state (positions, speeds, lives, counters, list sizes)
// for replay checks.
uint64_t PlayStateHash();

// F1/F2 replay save during play, checked once per drawn frame: F1 saves
// the play in progress, F2 the one before; a key opens the save dialog on
// the frame it goes down. 1 when a save dialog was shown (the calling state
// then ends its frame).
int ReplayQuickSave();
// The save dialog with a name proposed from the stage's path (null or empty:
// none); out (260 bytes) receives the chosen path. 1 when a name was chosen.
int ReplaySaveDialog(char* out, const char* stagePath);
// The open dialog of the title's replay entry; out (260 bytes) receives the
// chosen file relative to the current folder. 0 when cancelled, or for a
// file no relative path leads to (after a message).
int ReplayOpenDialog(char* out);
