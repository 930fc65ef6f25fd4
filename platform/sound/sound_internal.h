// What the sound effects and the music share inside platform/sound: the one
// audio output and the log lines.
#pragma once

#include <memory>

#include "host/audio/audio.h"

namespace sound_internal {

// The audio output made by DS_Init; null before it and after DS_Release
// (the music keeps its own reference until it is released too).
std::shared_ptr<host::audio::AudioSystem> Output();

// A debug-log line (printf-style), also passed to the test sink.
void DebugLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A Report.txt line (and the debug log).
void ReportLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace sound_internal
