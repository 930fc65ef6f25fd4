// The small files around the stages: palette files, the editor
// configuration, the record file, the best score beside a played user stage
// and the construction file; and the record of the paths in use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stage/bytes.h"
#include "stage/records.h"

constexpr int GAME_PATH_SIZE = 260;

// "user_data\EditConfig.edt7k": 4 version bytes and these 292 bytes.
struct EditConfig {
    char m_szDefaultPalette[GAME_PATH_SIZE]; // relative to the program folder
    uint8_t m_Reserved[32];
};
static_assert(sizeof(EditConfig) == 292);

// "user_data\Record.rec": 4 version bytes and these 1608 bytes.
struct GameRecord {
    int32_t m_nWorldBest[100] = {};   // world n at n - 1
    int32_t m_nSingleBest[100] = {};  // best clear percentage of single stage n
    int32_t m_nWorldsOpen = 1;
    int32_t m_nSinglesOpen = 1;
    int32_t m_bWorldClear[100] = {};
    int32_t m_bSingleClear[100] = {};
};
static_assert(sizeof(GameRecord) == 1608);

// "user_data\Construction.cnst7k": 4 version bytes (dropped) and 100 bytes.
struct ConstructionConfig {
    int32_t m_bMusic = 1;
    int32_t m_bEntry[3] = {1, 1, 1};        // worlds, single stages, construction
    int32_t m_nWorlds = 4;
    int32_t m_nSingles = 8;
    int32_t m_nStartLives[3] = {3, 3, 3};   // game modes 0, 1, 2
    int32_t m_bPauseHidesStage = 0;
    int32_t m_bUnlockWorlds = 0;
    int32_t m_bUnlockSingles = 0;
    int32_t m_bForceFrameRate = 0;
    int32_t m_nForcedFrameRate = 60;
    int32_t m_Unused[11] = {};
};
static_assert(sizeof(ConstructionConfig) == 100);

// Paths of the edited stage and palette and of the user stage being played.
struct StageFileInfo {
    char m_szStagePath[GAME_PATH_SIZE];   // empty for an unsaved stage
    char m_szPalettePath[GAME_PATH_SIZE]; // empty when none
    char m_szPlayBase[GAME_PATH_SIZE];    // full path, then the base name ending in a dot
    int32_t m_nPlayBest;
    int32_t m_bSeries;
};

extern EditConfig g_EditConfig;
extern GameRecord g_GameRecord;
extern ConstructionConfig g_Construction;
extern StageFileInfo g_StageFileInfo;
extern char (&g_szStagePath)[GAME_PATH_SIZE];
extern char (&g_szPalettePath)[GAME_PATH_SIZE];

constexpr const char* EDIT_CONFIG_PATH = "user_data\\EditConfig.edt7k";
constexpr const char* DEFAULT_PALETTE_PATH = "user_data\\plt7\\default.plt7k";
constexpr const char* RECORD_PATH = "user_data\\Record.rec";
constexpr const char* CONSTRUCTION_PATH = "user_data\\Construction.cnst7k";

// Palette files. LoadPaletteFile shows a message for a bad file; both leave
// the pens and names as they were on failure.
int LoadPaletteFile(std::vector<StageCell>* pens, NameTable* blockNames, NameTable* charaNames,
                    NameTable* itemNames, const char* path);
int SavePaletteFile(const std::vector<StageCell>* pens, const NameTable* blockNames, const NameTable* charaNames,
                    const NameTable* itemNames, const char* path);
// The same without messages: 0 when missing (err empty) or bad (err set).
int ReadPaletteFileQuiet(const char* path, std::vector<StageCell>& pens, NameTable& blockNames,
                         NameTable& charaNames, NameTable& itemNames, char version[4], std::string& err);
// Parses the bytes of a palette file into the given records (untouched on failure).
bool ParsePaletteFile(const std::vector<uint8_t>& bytes, std::vector<StageCell>& pens, NameTable& blockNames,
                      NameTable& charaNames, NameTable& itemNames, char version[4], std::string& err);
// The bytes of a palette file.
void BuildPaletteFile(stage::ByteWriter& w, const std::vector<StageCell>& pens, const NameTable& blockNames,
                      const NameTable& charaNames, const NameTable& itemNames);

int ReadEditConfig(EditConfig* cfg, const char* path);
int WriteEditConfig(const EditConfig* cfg, const char* path);
// Without messages: 0 when missing or bad.
int ReadEditConfigQuiet(EditConfig* cfg, const char* path, char version[4], std::string& err);

int ReadGameRecord(GameRecord* rec);
int WriteGameRecord(const GameRecord* rec);

int ReadStageBestScore(StageFileInfo* info);
int WriteStageBestScore(const StageFileInfo* info);

int ReadConstruction(const char* path, ConstructionConfig* cfg);

// Base name and series flag of the user stage being played.
void SplitStageName(StageFileInfo* info);

// Path helpers of the stage code (CP932, '\' separators).
// Replaces what follows the last dot by ext; false (copy unchanged) without a dot.
bool ReplaceExtension(std::string& path, const char* ext);
// Index just past the last '\' that is a separator (0 when none).
size_t FileNameStart(const std::string& path);
