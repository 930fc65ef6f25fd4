// Stage and replay files: the palette body, the header, the block layer and
// the cells that hold characters and items, and for replays the input words.
// Readers parse into a StageModel and the live records are replaced only
// when the whole file was read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stage/bytes.h"
#include "stage/records.h"
#include "stage/replay_buffer.h"
#include "stage/small_files.h"

// Everything one stage or replay file holds, read apart from the live stage.
struct StageModel {
    char version[4] = {};
    NameTable blockNames{};
    NameTable charaNames{};
    NameTable itemNames{};
    std::vector<StageCell> pens;
    StageHeader header{};
    std::vector<StageCell> cells;
    bool bHasWords = false;
    std::vector<int32_t> words;

    // Set by the earlier-edition import: the editor data is reset when the
    // model is put in place (see InitEditData).
    bool bImported = false;
    EditConfig editConfig{};         // the editor configuration read for it
    bool bWriteEditConfig = false;   // none could be read: write the default
    std::string missingPalette;      // default palette that could not be read
};

// Largest stage or replay file the readers accept.
constexpr size_t STAGE_FILE_MAX = size_t(1) << 30;

// Disk forms shared by stage and palette files. Readers return false with a
// reason in err; fileVersion decides the group translation.
bool ReadCharaDef(stage::ByteReader& r, CharaDef& c, const char fileVersion[4], std::string& err);
void WriteCharaDef(stage::ByteWriter& w, const CharaDef& c);
bool ReadItemDef(stage::ByteReader& r, ItemDef& item, std::string& err);
void WriteItemDef(stage::ByteWriter& w, const ItemDef& item);
bool ReadPalette(stage::ByteReader& r, std::vector<StageCell>& pens, NameTable& blockNames,
                 NameTable& charaNames, NameTable& itemNames, const char fileVersion[4], std::string& err);
void WritePalette(stage::ByteWriter& w, const std::vector<StageCell>& pens, const NameTable& blockNames,
                  const NameTable& charaNames, const NameTable& itemNames);

// Version bytes: three digits and a NUL.
bool IsVersionValid(const char v[4]);
// The decimal number at the start of the version bytes.
int VersionNumber(const char v[4]);

// Parses a stage file of this edition (a replay when bReplay).
bool ParseStageFile(const std::vector<uint8_t>& bytes, bool bReplay, StageModel& out, std::string& err);
// Serialises a stage file, or a replay file when inputs is given.
void BuildStageFile(stage::ByteWriter& w, const StageHeader& header, const std::vector<StageCell>& map,
                    const std::vector<StageCell>& pens, const NameTable& blockNames,
                    const NameTable& charaNames, const NameTable& itemNames, const ReplayBuffer* inputs);

// Reads the file at path into a model, either edition (by the extension).
// Returns 1 on success; 0 with err empty when the file could not be opened,
// with a message in err (CP932) when it is bad. bOutOfMemory reports a failed
// allocation (the caller shows the memory message and closes).
int ReadStageModel(const char* path, bool bReplay, StageModel& out, std::string& err, bool& bOutOfMemory);
// Puts a model read by ReadStageModel in place of the given records (main
// thread). Returns 0 when the undo map cannot be allocated (nothing changed).
int CommitStageModel(StageModel& model, StageHeader* header, std::vector<StageCell>* map,
                     std::vector<StageCell>* pens, NameTable* blockNames, NameTable* charaNames,
                     NameTable* itemNames, ReplayBuffer* inputs, std::vector<StageCell>* undo, int bUndo);

// Reads a stage or replay file into the given records; 1 on success. A bad
// file shows its message and changes nothing.
int LoadStageFile(StageHeader* header, std::vector<StageCell>* map, std::vector<StageCell>* pens,
                  NameTable* blockNames, NameTable* charaNames, NameTable* itemNames, ReplayBuffer* inputs,
                  const char* path, std::vector<StageCell>* undo, int bUndo);
// Writes a stage file, or a replay file when inputs is given. 1 on success;
// a failed write shows a message and returns 0, the old file kept.
int SaveStageFile(const StageHeader* header, const std::vector<StageCell>* map,
                  const std::vector<StageCell>* pens, const NameTable* blockNames, const NameTable* charaNames,
                  const NameTable* itemNames, const ReplayBuffer* inputs, const char* path);

// Searches the built-in stage name with version digits 999..000, then the
// earlier edition's 299..000, and loads the first that loads through load.
int FindAndLoadStageWith(const char* name, int (*load)(const char* path));

// Messages of the readers (CP932).
std::string StageLoadErrorText(const char* path, const std::string& reason);
const std::string& MemoryLoadErrorText();
