// Operations that build and reshape the stage model: a new stage, the two
// cleared layouts, width and height changes, the hit-level derivation, the
// player start, the default palette and the editor's fresh start.
#pragma once

#include <vector>

#include "stage/records.h"

struct StageModel;

void NewStage(StageHeader* header, std::vector<StageCell>* map, std::vector<StageCell>* undo);
// The settings of a new stage (32 x 15, no time limit, level 10).
void InitNewStageHeader(StageHeader* header);
void ClearStageDefault(StageHeader* header, std::vector<StageCell>* map);
void ClearStage(StageHeader* header, std::vector<StageCell>* map);
int CheckResizeMemory(const StageHeader* header, const std::vector<StageCell>* map, int newWidth, int newHeight,
                      const std::vector<StageCell>* undo);
// Widths are powers of two from 32 to 512, heights 15 to 512; others are
// refused without change. Return 1 when the size was changed.
int SetStageWidth(StageHeader* header, std::vector<StageCell>* map, int newWidth, std::vector<StageCell>* undo);
int SetStageHeight(StageHeader* header, std::vector<StageCell>* map, int newHeight, std::vector<StageCell>* undo);
// The same with the pen table that gives the player start.
int SetStageWidthWith(StageHeader* header, std::vector<StageCell>* map, int newWidth, std::vector<StageCell>* undo,
                      const std::vector<StageCell>& pens);
void SetHitLevel(StageHeader* header, int level);
// Column and row of the player start: the leftmost of the lowest row that
// holds one; (0, 0) when there is none.
void FindStartPos(const StageHeader* header, const std::vector<StageCell>* map, int* x, int* y);
void MakeDefaultPalette(std::vector<StageCell>* pens, NameTable* blockNames, NameTable* charaNames,
                        NameTable* itemNames);
void InitEditData();

// The editor configuration and the default palette as InitEditData finds
// them, read without touching the live data or showing anything.
void ReadEditDefaults(StageModel& model);
// The rest of InitEditData for a model made that way (main thread): the
// paths cleared, the configuration written when it was missing, the message
// for a missing palette, the background of a new stage.
void ApplyImportedEditData(StageModel& model);

// The background surface is the graphics layer's; the loader library sets
// this to release surface 30 and load the header's background into it.
using BackSurfaceResetFn = void (*)(const StageHeader* header);
void SetBackSurfaceReset(BackSurfaceResetFn fn);
