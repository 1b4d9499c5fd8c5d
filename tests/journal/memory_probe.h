// How much more memory a piece of work needs at its peak, measured in a
// child process so that neither its allocations nor its failure (a
// std::bad_alloc, an abort) touch the test itself.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#define TARNWICK_MEMORY_HELD_BACK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWICK_MEMORY_HELD_BACK 1
#endif
#endif

namespace tarnwick {

// Under AddressSanitizer freed memory is held back in quarantine, so the
// peak grows with all that was ever freed, not with what is held at once.
#if defined(TARNWICK_MEMORY_HELD_BACK)
inline constexpr bool kFreedMemoryIsReused = false;
#else
inline constexpr bool kFreedMemoryIsReused = true;
#endif

// The growth of the peak resident size in bytes while `work` runs, or
// nullopt when it threw or the child died.
inline std::optional<int64_t> peakMemoryGrowth(const std::function<void()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    ::close(fds[0]);
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    try {
      work();
    } catch (...) {
      ::_exit(1);
    }
    ::getrusage(RUSAGE_SELF, &after);
    int64_t growth = (static_cast<int64_t>(after.ru_maxrss) - before.ru_maxrss) * 1024;
    bool written = ::write(fds[1], &growth, sizeof growth) == static_cast<ssize_t>(sizeof growth);
    ::_exit(written ? 0 : 1);
  }
  ::close(fds[1]);
  int64_t growth = 0;
  bool read = ::read(fds[0], &growth, sizeof growth) == static_cast<ssize_t>(sizeof growth);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return growth;
}

}  // namespace tarnwick
