/*
 * Defines the two shared replay buffers, both empty with cursor 0.
 */
#include "stage/replay_buffer.h"

ReplayBuffer g_ReplayNow;
ReplayBuffer g_ReplayPrev;
