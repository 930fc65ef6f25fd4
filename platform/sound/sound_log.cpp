// The sound layer's log lines, through the platform log.
#include <cstdarg>
#include <cstdio>

#include "platform/sound/sound.h"
#include "platform/sound/sound_internal.h"

#if __has_include("platform/log/log.h")
#include "platform/log/log.h"
#define SOUND_HAVE_LOG 1
#endif

namespace {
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
#ifdef SOUND_HAVE_LOG
    DebugLog(text);
#endif
}

void ReportLine(const char* format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (g_sink) g_sink(text);
#ifdef SOUND_HAVE_LOG
    ReportLogF("%s", text);
#else
    std::fprintf(stderr, "%s\n", text);
#endif
}

} // namespace sound_internal
