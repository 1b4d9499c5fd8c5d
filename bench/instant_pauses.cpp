// libinstant_pauses.so, preloaded into the program only while the benchmark
// plays a long evening to build the journal it then resumes: a wait that
// nothing ends early (a tone's length, a key's settling delay) passes at
// once, and the monotonic clock moves on by as much. The program sees the
// same readings a real evening would give it, so its journal and record are
// the ones it would write; only the benchmark is spared the 0.22 s of every
// summary's beep. Nothing that is timed runs with it.
#include <dlfcn.h>
#include <poll.h>
#include <time.h>

#include <cstdint>

namespace {

int64_t skippedNs = 0;  // how far the monotonic clock has been moved on

using GetTime = int (*)(clockid_t, timespec*);
using Poll = int (*)(pollfd*, nfds_t, int);
using NanoSleep = int (*)(clockid_t, int, const timespec*, timespec*);

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool monotonic(clockid_t c) { return c == CLOCK_MONOTONIC || c == CLOCK_MONOTONIC_RAW || c == CLOCK_BOOTTIME; }

int64_t nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

}  // namespace

extern "C" {

int clock_gettime(clockid_t clock, timespec* t) {
  static GetTime next = real<GetTime>("clock_gettime");
  int r = next(clock, t);
  if (r == 0 && monotonic(clock)) {
    int64_t n = nanoseconds(*t) + skippedNs;
    t->tv_sec = static_cast<time_t>(n / 1000000000);
    t->tv_nsec = static_cast<long>(n % 1000000000);
  }
  return r;
}

// A wait with a limit that nothing has ended yet ends at its limit.
int poll(pollfd* fds, nfds_t count, int timeoutMs) {
  static Poll next = real<Poll>("poll");
  if (timeoutMs <= 0) return next(fds, count, timeoutMs);
  int r = next(fds, count, 0);
  if (r != 0) return r;
  skippedNs += static_cast<int64_t>(timeoutMs) * 1000000;
  return 0;
}

int clock_nanosleep(clockid_t clock, int flags, const timespec* until, timespec* left) {
  static NanoSleep next = real<NanoSleep>("clock_nanosleep");
  if (!monotonic(clock)) return next(clock, flags, until, left);
  int64_t wait = nanoseconds(*until);
  if (flags & TIMER_ABSTIME) {
    timespec now{};
    clock_gettime(clock, &now);
    wait -= nanoseconds(now);
  }
  if (wait > 0) skippedNs += wait;
  return 0;
}
}
