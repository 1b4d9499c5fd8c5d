/*
 * Tries the write first and polls only when the byte was not taken, until one fixed deadline
 * passes.
 */
#include "printer/timed_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>

namespace tarnwick {

int writeByteWithin(int fd, char c, double timeoutSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = deadlineAfter(timeoutSeconds);
  for (;;) {
    ssize_t n = ::write(fd, &c, 1);
    if (n == 1) return 0;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    // Checked after a write, so even a zero timeout gets one attempt.
    double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    if (left <= 0) return ETIMEDOUT;
    pollfd p{fd, POLLOUT, 0};
    // Rounded up: 0.4 ms left polls for 1 ms, where 0 would spin until the deadline.
    int ready = ::poll(&p, 1, static_cast<int>(std::ceil(left * 1000.0)));
    if (ready < 0 && errno != EINTR) return errno;
    // Ready, hung up or in error: the next write tells which.
  }
}

}  // namespace tarnwick
