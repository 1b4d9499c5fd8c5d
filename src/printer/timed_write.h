// Bounded waits shared by the printer destinations: writing one byte to a
// non-blocking descriptor, waiting a bounded time for the destination to
// take it. Every time-out is measured on the clock handed in.
#pragma once

#include <cstdint>

#include "system/monotonic_clock.h"

namespace tarnwick {

class WaitCompanion;

// 0 when the byte was written; otherwise the errno of the failure, or
// ETIMEDOUT when the destination took nothing for `timeoutSeconds`. The
// companion, if any, takes what arrives for it while the wait lasts.
int writeByteWithin(int fd, char c, double timeoutSeconds, MonotonicClock& clock, WaitCompanion* companion = nullptr);

// How many of the `written` bytes still sit unread in the pipe (or named
// pipe) `fd` writes to: after its reader has gone, the ones it never took.
uint64_t unreadInPipe(int fd, uint64_t written);

// Waits until `fd` (-1: nothing) is ready for `events`, or `milliseconds`
// (-1: no limit) have passed, letting the companion take what arrives for it meanwhile.
// 0 when `fd` is ready (or hung up, or in error: the next call on it tells
// which), ETIMEDOUT when the time is up, or the errno of a failed poll().
// A signal that asks the program to end ends the wait at once: it throws
// TerminalClosed, and so do the waits below, which wait through this one.
int pollWithCompanion(int fd, short events, int milliseconds, MonotonicClock& clock, WaitCompanion* companion);

}  // namespace tarnwick
