// Names of parameter values as the editor shows them: for each record kind a
// table, by parameter number, of (value, name) lists ended by a null name.
#pragma once

#include <cstdint>

struct ValueName {
    int32_t nValue;
    const char* szName; // CP932; null ends the list
};

extern ValueName g_BlockValueNames[8][9];
extern ValueName g_CharaValueNames[23][128];
extern ValueName g_ItemValueNames[23][18];
extern ValueName g_ActionValueNames[25][47];

// The list of a parameter (an empty list when it has none, or when the
// parameter is out of range). kind: 2 blocks, 3 characters, 4 items; a
// non-zero page selects the action-page list.
const ValueName* GetValueNames(int kind, int page, int param);
// The name of a stored value, or null when it has none.
const char* FindValueName(int kind, int page, int param, int value);
