/*
 * Logs rejected values, keeping the log header out of play_math.h.
 */
#include "play/play_math.h"

#include "platform/log/log.h"

namespace play {

void LogBounded(const char* what, long long value) { DebugLogF("play: %s out of range (%lld)", what, value); }

} // namespace play
