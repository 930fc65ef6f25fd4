// Stage and replay files of the earlier edition (tags "stg7_" and "rpl7_"):
// read into records of the earlier layout, then converted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stage/bytes.h"
#include "stage/records.h"
#include "stage/replay_buffer.h"

struct StageModel;

constexpr int OLD_STAGE_HEIGHT = 21;
constexpr int OLD_CHARA_BASE = 21;
constexpr int OLD_ITEM_BASE = 26;
constexpr int OLD_PAGE_SIZE = 24;

// Earlier-edition settings; 304 bytes in the file.
struct OldStageHeader {
    int32_t m_nBackNo;
    int32_t m_nWidthPx;
    int32_t m_nWidth;
    int32_t m_nWidthShift;
    int32_t m_nTime;
    uint32_t m_dwSwitch;
    int32_t m_nScroll;
    char m_szMidi[MIDI_PATH_SIZE];
    int32_t m_nFrameRate; // 0 means 60
    uint8_t m_Unused[12];
};
static_assert(sizeof(OldStageHeader) == 304);

// One earlier-edition cell or pen. The item owns its text.
struct OldStageCell {
    BlockDef m_Block;
    int8_t m_Chara[OLD_CHARA_BASE];
    int8_t m_CharaPages[ACTION_PAGES][OLD_PAGE_SIZE];
    int8_t m_Item[OLD_ITEM_BASE];
    int8_t m_ItemPages[ACTION_PAGES][OLD_PAGE_SIZE];
    std::vector<char> m_Text;
};

// Parses an earlier-edition file into its temporary records.
bool OldStage_Parse(const std::vector<uint8_t>& bytes, bool bReplay, char version[4], OldStageHeader& header,
                    std::vector<OldStageCell>& map, std::vector<OldStageCell>& pens, std::vector<int32_t>* words,
                    std::string& err);
void OldStage_ConvertHeader(StageHeader& dst, const OldStageHeader& src);
void OldStage_ConvertCell(StageCell& dst, const OldStageCell& src);
void OldStage_ConvertAction(ActionPage& dst, const int8_t (&src)[OLD_PAGE_SIZE]);
void OldStage_FixValues(StageCell& cell);
void OldStage_FreeTexts(std::vector<OldStageCell>& cells);

// Reads and converts an earlier-edition file into a model (no live data is
// touched): the editor configuration and default palette are read as the
// editor's fresh start does. Same results as ReadStageModel.
int ReadOldStageModel(const char* path, bool bReplay, StageModel& out, std::string& err);
// The conversion of parsed records into a model that already holds the
// default palette (ReadEditDefaults). False when a narrow stage could not be
// widened to 32 columns (memory; the message has been shown).
bool OldStage_Convert(const OldStageHeader& header, const std::vector<OldStageCell>& map,
                      const std::vector<OldStageCell>& pens, StageModel& out);
