/*
 * Tries a write first and waits only when the descriptor refuses it, then tries again until the
 * byte has gone or the deadline has passed. One poll() watches the destination, the companion and
 * the signal wake-up together, so keys and signals are met during a wait.
 */
#include "printer/timed_write.h"

#include "system/fault.h"
#include "system/signals.h"
#include "terminal/wait_companion.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tarnwick {

uint64_t unreadInPipe(int fd, uint64_t written) {
  int unread = 0;
  if (ioctl(fd, FIONREAD, &unread) != 0 || unread <= 0) return 0;
  // Bytes from other writers may sit in the same pipe, so the count is capped: 70 unread with 50
  // written gives 50.
  return std::min<uint64_t>(static_cast<uint64_t>(unread), written);
}

int pollWithCompanion(int fd, short events, int milliseconds, MonotonicClock& clock, WaitCompanion* companion) {
  const bool limited = milliseconds >= 0;
  const double deadline = clock.now() + (limited ? milliseconds / 1000.0 : 0);
  for (;;) {
    // Drained before the check, so that a signal after it still wakes poll().
    drainSignalWakeUps();
    if (int signo = endingSignal(); signo != 0) throw TerminalClosed{signo};
    pollfd p[3] = {{fd, events, 0},
                   {companion ? companion->waitDescriptor() : -1, POLLIN, 0},
                   {signalWakeDescriptor(), POLLIN, 0}};
    int wait = limited ? clock.millisecondsUntil(deadline) : -1;
    int ready = ::poll(p, 3, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Back to the top, where an ending signal throws before keys or readiness are looked at.
    if (p[2].revents != 0) continue;
    if (p[1].revents != 0) companion->takeWhileWaiting();
    if (p[0].revents != 0) return 0;
    // Steady keys keep `ready` above 0, so a wait of 0 must end the loop too.
    if (ready == 0 || wait == 0) return ETIMEDOUT;
  }
}

int writeByteWithin(int fd, char c, double timeoutSeconds, MonotonicClock& clock, WaitCompanion* companion) {
  const double deadline = clock.now() + timeoutSeconds;
  for (;;) {
    ssize_t n = ::write(fd, &c, 1);
    if (n == 1) return 0;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    int left = clock.millisecondsUntil(deadline);
    if (left <= 0) return ETIMEDOUT;
    // A time-out is not returned here: the byte gets one more try before `left` is found used up.
    if (int error = pollWithCompanion(fd, POLLOUT, left, clock, companion); error != 0 && error != ETIMEDOUT)
      return error;
    // Ready, hung up or in error: the next write tells which.
  }
}

}  // namespace tarnwick
