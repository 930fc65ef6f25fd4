// The parameter schema: for every editable value of a block, character,
// item or action page its label, range and default, and the byte of the
// record that holds it.
#pragma once

#include <cstdint>
#include <vector>

#include "stage/records.h"

struct ParamInfo {
    char szLabel[64]; // CP932, bitmap-font markup; empty in an override row keeps the base
    int8_t nMin;      // for storage code 1 read as unsigned
    int8_t nMax;
    int8_t nDef;      // -127: the value "unchanged"
};

// Record kinds of GetParamInfo.
constexpr int PARAM_KIND_BLOCK = 2;
constexpr int PARAM_KIND_CHARA = 3;
constexpr int PARAM_KIND_ITEM = 4;

// Parameter counts of the four records.
constexpr int BLOCK_PARAMS = 8;
constexpr int CHARA_PARAMS = 23;
constexpr int ITEM_PARAMS = 23;
constexpr int ACTION_PARAMS = 25;
constexpr int ITEM_PARAM_TEXT = 21;

// Storage codes.
constexpr int PARAM_S8 = 0;
constexpr int PARAM_U8 = 1;
constexpr int PARAM_S16 = 2;
constexpr int PARAM_U16 = 3;
constexpr int PARAM_S32 = 4;
constexpr int PARAM_U32 = 5;
constexpr int PARAM_TEXT = 6;

// Override rows: 127 keeps the base value.
constexpr int8_t PARAM_KEEP = 127;
constexpr int8_t PARAM_UNCHANGED = -127;
constexpr int8_t PARAM_MESSAGE = -126;

extern const ParamInfo g_BlockParamInfo[BLOCK_PARAMS];
extern const ParamInfo g_BlockActionParamInfo[7];
extern const ParamInfo g_CharaParamInfo[CHARA_PARAMS][2];
extern const ParamInfo g_PlayerInertiaParamInfo[3];
extern const ParamInfo g_CharaMoveParamInfo[7][12];
extern const ParamInfo g_ItemParamInfo[ITEM_PARAMS];
extern const ParamInfo g_ActionParamInfo[ACTION_PARAMS][2];
extern const ParamInfo g_TimingFixedParamInfo;
extern const ParamInfo g_ActionKindParamInfo[23][14];
extern const ParamInfo g_FormationParamInfo[2][6];

// Fills info for parameter a of the given page (0 base, 1-12 an action page)
// and record kind. Any other kind or an out-of-range parameter leaves info
// untouched.
void GetParamInfo(ParamInfo* info, int a, int page, int kind, const BlockDef* block,
                  const CharaDef* chara, const ItemDef* item, const ActionPage* action);

// Address of a parameter's byte and its storage code; out of range: 0 and
// the address untouched. Item parameter 21 gives the text itself (code 6).
int GetBlockParamAddr(void** addr, BlockDef* block, int a);
int GetCharaParamAddr(void** addr, CharaDef* chara, int a);
int GetItemParamAddr(void** addr, ItemDef* item, int a);
int GetActionParamAddr(void** addr, ActionPage* page, int a);
// Stores value by storage code; code 6 stores nothing and returns 0.
int SetParamValue(void* addr, int value, int code);

// Every parameter of every element from 1 on set to its default; with
// bUsedOnly the characters and items of empty cells are skipped.
void SetDefaultParams(std::vector<StageCell>& cells, int bUsedOnly);
// The defaults of one action page (kind 3 characters, kind 4 items).
void SetDefaultPage(ActionPage& page, int kind, const CharaDef* chara, const ItemDef* item);
// SetDefaultPage applied to an all-zero page: the page of the player start
// and of items (bPlayerColumn), or of other characters. Computed once.
const ActionPage& DefaultZeroPage(int kind, bool bPlayerColumn);
