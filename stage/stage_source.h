// Stage sources: a readable UTF-8 text form of a stage, compiled into the
// stage model and written with the stage library's own writer. The built-in
// stages and the tests' small stages are written in it.
//
// A source is a list of sections; blank lines and lines starting with '#'
// are ignored, and a key line may end in a comment after " #".
//
//   [stage]                    settings, each key at most once:
//   width = 60                 cells; rounded up to a power of two 32-512,
//                              at least the longest map row (default)
//   height = 15                15-512, at least the map's rows (default)
//   background = 0             0-9
//   time = 300                 1-600 seconds, or none (601)
//   switches = 1 3             switches on at the start (1-32), or none
//   scroll-x = 0               -120..120 auto-scroll, or fixed (121)
//   scroll-y = 0
//   scroll-limit-x = -1 -1     smallest and largest view column, -1 or 0..width-20
//   scroll-limit-y = -1 -1     smallest and largest view row, -1 or 0..height-15
//   midi = midi\Stage01.mid    music path (quotes allowed)
//   gravity = 0.4              0.1-0.8
//   hit-level = 10             1-19
//   frame-rate = 60            30-120
//
//   [pen P]                    the pen of map character P (one character,
//                              not '.' or space):
//   chara = 1                  take the character of default pen 1 (the
//                              player start; 2-64 characters), likewise
//                              block = N and item = N (0 = none)
//   chara facing = right       right or left (the default pen's: left)
//   block ^ｱｸｼｮﾝ@ = 1          a parameter by its schema label, markup
//   block ｱｸｼｮﾝ = ｼﾞｬﾝﾌﾟ       optional; a value by number or by its name
//   chara page 1 ｱｸｼｮﾝ = 2     a parameter of action page 1-12
//   item message = "a\nb"      the message text (\n, \" and \\ escapes;
//                              a line break is stored as CR LF)
//   item pause = 1             the message waits in a window
//   palette = 5                the parts the pen gives (block, chara,
//                              item) replace those of pen 5 of the file's
//                              pen table, which is otherwise the default
//                              palette
//
//   [map]                      one line per row from row 0, one character
//   ..P....*....               per cell, '.' or space empty; the map ends
//   ############               at a line [end] or at the end of the text,
//   [end]                      and blank lines at its end are not rows.
//                              Cells past a short row or below the last
//                              row are empty.
//
//   [input]                    the input that plays the stage: tokens
//   R*120 R1*30 -*10           KEYS or KEYS*FRAMES, one word per drawn
//                              frame of play (L R U D the directions, 1-9
//                              the buttons, '-' none); compiled into the
//                              replay's words, each frame's word repeated
//                              for the stage's sub-steps. The map also
//                              ends at this section.
//
// A label shared by two parameters of one table is told apart as label#1,
// label#2 (in parameter order). Labels that the schema gives a parameter
// under the record's current bytes (a gimmick's "^ｼﾞｬﾝﾌﾟ@ﾘｮｸ", a jump
// page's "^ｼﾞｬﾝﾌﾟ@ﾘｮｸ") are accepted once those bytes are set. Values are
// checked against the schema's range for the finished record; parameters not
// given keep the schema's defaults (re-derived for the final kind, gimmick,
// movement and page kind). The map must hold exactly one player start.
#pragma once

#include <string>
#include <vector>

#include "stage/stage_file.h"

// One text of a source, named for its messages.
struct StageSourceText {
    std::string fileName;
    std::string text; // UTF-8
};

// Compiles one source into a model (version, default names, pen table,
// header, map). On failure returns false with "file:line: message" in err
// and leaves out as it was.
bool CompileStageSource(const std::string& text, const std::string& fileName, StageModel& out, std::string& err);
// Several texts compiled as one source, in order (shared pen files first);
// each message names its own text and line.
bool CompileStageSources(const std::vector<StageSourceText>& texts, StageModel& out, std::string& err);

// Writes a compiled model as a stage file (CP932 path, written through a
// temporary file). False with a message on failure.
bool WriteStageModelFile(const StageModel& model, const char* cp932OutPath, std::string& err);
// Writes a compiled model with its words as a replay file.
bool WriteReplayModelFile(const StageModel& model, const char* cp932OutPath, std::string& err);
// Compiles and writes in one step.
bool WriteStageSourceFile(const std::string& text, const std::string& fileName, const char* cp932OutPath,
                          std::string& err);
