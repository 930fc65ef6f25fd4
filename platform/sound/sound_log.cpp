// The sound layer's log lines, through the platform log.
#include <cstdarg>
#include <cstdio>

#include "platform/sound/sound.h"
#include "platform/sound/sound_internal.h"

#include "platform/log/log.h"

namespace {
// Formats the sound layer's messages into a 1024-byte buffer, cutting longer ones at 1023
// characters, and hands the text to the sink, if one is set, before the platform log.
SoundLogSink g_sink = nullptr;
}

void DSSetLogSink(SoundLogSink sink) { g_sink = sink; }

namespace sound_internal {

void DebugLine(const char* format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (g_sink) g_sink(text);
    DebugLog(text);
}

void ReportLine(const char* format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (g_sink) g_sink(text);
    // Passed as an argument, so a percent sign in the finished text is not read as a format.
    ReportLogF("%s", text);
}

} // namespace sound_internal
