// The records of one stage: settings, map cells, pens and name tables.
// Every record keeps the byte layout the stage, replay and palette files use;
// the parameter schema and the play code address single bytes by offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int STAGE_PENS = 65;        // pens of a palette
constexpr int ACTION_PAGES = 12;      // action pages per character or item
constexpr int NAME_SIZE = 32;         // bytes of one name
constexpr int MIDI_PATH_SIZE = 260;
constexpr int ITEM_TEXT_MAX = 2048;   // longest message text with its NUL

using NameTable = char[STAGE_PENS][NAME_SIZE];

// Settings of the stage; 456 bytes, stored whole in stage and replay files.
struct StageHeader {
    int32_t m_nBackNo;          // 0   background 0-9
    int32_t m_nWidthPx;         // 4   m_nWidth * 32
    int32_t m_nWidth;           // 8   cells, a power of two
    int32_t m_nWidthShift;      // 12  log2 of m_nWidth
    int32_t m_nHeightPx;        // 16  m_nHeight * 32
    int32_t m_nHeight;          // 20  cells
    int32_t m_nTime;            // 24  seconds; 601 = no limit
    uint32_t m_dwSwitch;        // 28  switch bits at start
    int32_t m_nScrollX;         // 32  -120..120 speed, 0 follow, 121 fixed
    int32_t m_nScrollY;         // 36
    char m_szMidi[MIDI_PATH_SIZE]; // 40
    uint8_t m_Gap300[4];        // 300 alignment gap, kept as read
    double m_dGravity;          // 304
    int32_t m_nFrameRate;       // 312
    int32_t m_nHitLevel;        // 316
    int32_t m_nSubSteps;        // 320 derived by SetHitLevel from here on
    uint8_t m_Gap324[4];        // 324
    double m_dSubSteps;         // 328
    double m_dSubSteps2;        // 336
    double m_dSpeedLimit;       // 344
    double m_dGravityStep;      // 352
    double m_dSpeedCap;         // 360
    int32_t m_nAirFrames;       // 368
    int32_t m_nInvincibleFrames;// 372
    int32_t m_nScrollMinX;      // 376 -1 = no limit
    int32_t m_nScrollMaxX;      // 380
    int32_t m_nScrollMinY;      // 384
    int32_t m_nScrollMaxY;      // 388
    uint8_t m_Reserved[64];     // 392
};
static_assert(sizeof(StageHeader) == 456);
static_assert(offsetof(StageHeader, m_szMidi) == 40);
static_assert(offsetof(StageHeader, m_dGravity) == 304);
static_assert(offsetof(StageHeader, m_dSubSteps) == 328);
static_assert(offsetof(StageHeader, m_nScrollMinX) == 376);
static_assert(offsetof(StageHeader, m_Reserved) == 392);

// Block part of a cell; bytes 0-7 are block parameters 0-7.
struct BlockDef {
    int8_t m_nBlockNo;      // 0 picture; 0 = no block
    int8_t m_nSwitch;       // 1 appear switch 0-32
    int8_t m_nHitType;      // 2 0 passable, 1 deadly, 2 solid
    int8_t m_nPassTeam;     // 3 team that passes; -1 none
    int8_t m_bTransparent;  // 4
    int8_t m_nLayer;        // 5 0 below characters, 1 above
    int8_t m_nGimmick;      // 6 0 none .. 6 move right
    int8_t m_nGimmickValue; // 7
    uint32_t m_dwSwitchMask;// 8 filled at stage set-up
    uint8_t m_Reserved[4];  // 12
};
static_assert(sizeof(BlockDef) == 16);

// One action of a character or item; bytes 10-29 are what a shot carries.
struct ActionPage {
    int8_t m_nKind;         // 0 action kind
    int8_t m_nKey;          // 1 use key
    int8_t m_nTerritory;    // 2
    int8_t m_nTiming;       // 3
    int8_t m_nInterval;     // 4
    int8_t m_nUseTime;      // 5
    uint8_t m_nLifeCost;    // 6
    int8_t m_Unused7[3];    // 7-9
    int8_t m_nGraphic;      // 10
    int8_t m_nScale;        // 11
    uint8_t m_nDamage;      // 12
    int8_t m_nImpact;       // 13
    int8_t m_nMoveType;     // 14
    int8_t m_nPierceBlock;  // 15
    int8_t m_nSpeed;        // 16
    int8_t m_nCount;        // 17
    int8_t m_nFormation;    // 18 0-5
    int8_t m_nFormValue;    // 19
    int8_t m_nDirection;    // 20 0-11
    int8_t m_nCloneCount;   // 21
    int8_t m_nCloneSpeed;   // 22
    int8_t m_Unused23[2];   // 23-24
    int8_t m_nMaxSpeed;     // 25
    int8_t m_nTeam;         // 26 -1 the owner's team
    int8_t m_nItem;         // 27 item given
    int8_t m_nPierceChara;  // 28
    int8_t m_nDistance;     // 29
};
static_assert(sizeof(ActionPage) == 30);

// Used pages are the ones written to files.
inline bool IsPageUsed(const ActionPage& p) { return p.m_nKind != 0 || (p.m_nKey != 0 && p.m_nKey != -1); }

// Character definition: 33 base bytes and 12 pages.
struct CharaDef {
    int8_t m_nKind;         // 0 0 none, 1 player start, 2 character
    int8_t m_nGraphic;      // 1 0 = no character
    int8_t m_nFacing;       // 2 1 = right
    int8_t m_nSwitch;       // 3
    int8_t m_nGroup;        // 4 0-126
    int8_t m_bSolid;        // 5
    int8_t m_nScale;        // 6 1-10
    int8_t m_nTransparent;  // 7
    int8_t m_nLayer;        // 8
    uint8_t m_nLife;        // 9 255 = invulnerable
    uint8_t m_nDamage;      // 10
    int8_t m_nTerritory;    // 11
    int8_t m_nMoveType;     // 12 0-11
    int8_t m_nFlight;       // 13
    int8_t m_nSpeed;        // 14
    int8_t m_nSubSpeed;     // 15
    int8_t m_nMoveRange;    // 16
    int8_t m_nUnused17;     // 17
    int8_t m_nCloneCount;   // 18
    int8_t m_nCloneSpeed;   // 19
    int8_t m_nCloneRange;   // 20
    int8_t m_nInertia;      // 21
    int8_t m_nFriction;     // 22
    int8_t m_nMaxSpeed;     // 23
    int8_t m_nTeam;         // 24 0-7
    int8_t m_nUnused25;     // 25
    int8_t m_nImpact;       // 26
    int8_t m_Unused27[6];   // 27-32
    ActionPage m_Pages[ACTION_PAGES]; // 33
};
static_assert(sizeof(CharaDef) == 393);
static_assert(offsetof(CharaDef, m_nTeam) == 24);
static_assert(offsetof(CharaDef, m_Pages) == 33);

// The stored bytes of an item definition: 34 base bytes and 12 pages.
struct ItemDefData {
    int8_t m_nItemNo;       // 0 0 = no item
    int8_t m_nSwitch;       // 1
    int8_t m_nPickUp;       // 2 0 possible, 1 unlimited, 2 impossible
    int8_t m_bTransparent;  // 3
    int8_t m_nStageClear;   // 4 -1 none, 0 next, 1-9 stage n
    int8_t m_nScore;        // 5
    int8_t m_nSwitchOp;     // 6 0 off, 1 on, 2 toggle
    int8_t m_nSwitchTarget; // 7
    int8_t m_nTimeChange;   // 8
    int8_t m_nWarpX;        // 9
    int8_t m_nWarpY;        // 10
    int8_t m_nPlayerScale;  // 11 -127 unchanged
    int8_t m_nLifeChange;   // 12
    int8_t m_nPlayerFlight; // 13
    int8_t m_nPlayerSpeed;  // 14
    int8_t m_nScrollX;      // 15
    int32_t m_nTextLen;     // 16 text bytes with the NUL; 0 = none
    uint32_t m_dwTextAddr;  // 20 address slot of the file format; always 0 here
    int8_t m_bPause;        // 24
    int8_t m_nSound;        // 25 0-16
    int8_t m_nPlayerDamage; // 26
    int8_t m_nPlayerImpact; // 27
    int8_t m_nPlayerInertia;// 28
    int8_t m_nPlayerMaxSpeed; // 29
    int8_t m_nScrollY;      // 30
    int8_t m_Unused31[3];   // 31-33
    ActionPage m_Pages[ACTION_PAGES]; // 34
};
static_assert(sizeof(ItemDefData) == 396);
static_assert(offsetof(ItemDefData, m_nTextLen) == 16);
static_assert(offsetof(ItemDefData, m_bPause) == 24);
static_assert(offsetof(ItemDefData, m_Pages) == 34);

// A message text on the heap, owned by its item. Copies duplicate it.
class ItemText {
public:
    ItemText() = default;
    ItemText(const ItemText& o) { Assign(o.m_p.get(), o.m_nSize); }
    ItemText& operator=(const ItemText& o) {
        if (this != &o) Assign(o.m_p.get(), o.m_nSize);
        return *this;
    }
    ItemText(ItemText&&) noexcept = default;
    ItemText& operator=(ItemText&&) noexcept = default;

    char* Get() const { return m_p.get(); } // null when there is none
    int Size() const { return m_nSize; }    // bytes including the NUL
    void Assign(const char* p, int size);   // copies size bytes (none when p is null)
    void Reset() { m_p.reset(); m_nSize = 0; }

private:
    std::unique_ptr<char[]> m_p;
    int m_nSize = 0;
};

// Item definition: the stored bytes plus the text the item owns. The four
// address bytes of the file format stay zero; the text lives in m_Text.
struct ItemDef : ItemDefData {
    ItemText m_Text;
};

// One map cell or palette pen. It owns its item's text: clear it with
// ClearCell (never memset), copy it by assignment (the text is duplicated).
struct StageCell {
    BlockDef m_Block;
    CharaDef m_Chara;
    ItemDef m_Item;
};

// Sets every stored byte of the record to zero (and frees the item's text).
void ClearBlock(BlockDef& b);
void ClearChara(CharaDef& c);
void ClearItem(ItemDef& i);
void ClearCell(StageCell& c);

// Text ownership.
void FreeItemText(ItemDef& item);
void FreeCellText(StageCell& cell);
void FreeCellTexts(std::vector<StageCell>* cells, int bEmpty);
// Replaces an item's text by a copy of text (size bytes including the NUL;
// null or 0 for none) and keeps the length field in step.
void SetItemText(ItemDef& item, const char* text, int size);

// Program version and the version bytes of the last file read.
extern const char g_szVersion[4];  // "421"
extern char g_nFileVersion[4];

extern StageHeader g_StageHeader;
extern std::vector<StageCell> g_StageCells;
extern std::vector<StageCell> g_StageCellsUndo;
extern std::vector<StageCell> g_PartsTable;
extern NameTable g_szBlockNames;
extern NameTable g_szCharaNames;
extern NameTable g_szItemNames;

// Checked element access: an index outside the vector logs the banner line
// and gives element 0 instead (a blank element when the vector is empty).
void LogOutOfRange();
template <class T>
T& CheckedAt(std::vector<T>& v, long long i) {
    if (i < 0 || static_cast<unsigned long long>(i) >= v.size()) {
        LogOutOfRange();
        if (v.empty()) {
            // Nothing to fall back on: a blank element that nothing keeps.
            static T blank{};
            blank = T{};
            return blank;
        }
        return v[0];
    }
    return v[static_cast<size_t>(i)];
}
template <class T>
const T& CheckedAt(const std::vector<T>& v, long long i) {
    if (i < 0 || static_cast<unsigned long long>(i) >= v.size()) {
        LogOutOfRange();
        if (v.empty()) {
            static const T blank{};
            return blank;
        }
        return v[0];
    }
    return v[static_cast<size_t>(i)];
}
