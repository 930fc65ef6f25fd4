// The log, message-box and pacing calls the graphics layer makes.
#pragma once

#include "platform/log/log.h"
#include "platform/util/timing.h"
