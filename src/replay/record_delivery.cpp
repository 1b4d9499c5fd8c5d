#include "replay/record_delivery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "system/file_descriptor.h"

namespace tarnwick {

uint64_t deliveredSoFar(const JournalContents& contents) {
  if (contents.destinations.empty()) return 0;
  const JournalDestination& current = contents.destinations.back();
  return std::max(current.delivered.value_or(current.streamOffset), current.openedAt.value_or(current.streamOffset));
}

uint64_t heldByFile(const JournalContents& contents, uint64_t from, std::string_view stream) {
  if (contents.destinations.empty() || stream.empty()) return 0;
  const JournalDestination& d = contents.destinations.back();
  if (d.isCommand || !d.startSize || *d.startSize < 0 || !d.dev || !d.ino) return 0;
  const uint64_t anchor = d.openedAt.value_or(d.streamOffset);
  if (from < anchor) return 0;
  // O_NONBLOCK: whatever now stands at the path must not hang the open.
  FileDescriptor file(::open(d.target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.valid()) return 0;
  const int fd = file.get();
  struct stat st;
  uint64_t held = 0;
  const uint64_t at = static_cast<uint64_t>(*d.startSize) + (from - anchor);
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_dev) == *d.dev &&
      static_cast<uint64_t>(st.st_ino) == *d.ino && static_cast<uint64_t>(st.st_size) > at &&
      static_cast<uint64_t>(st.st_size) - at <= stream.size()) {
    // Read one byte more than it should hold: a file still growing is not ours alone.
    std::string got(static_cast<size_t>(st.st_size - at) + 1, '\0');
    size_t done = 0;
    while (done < got.size()) {
      ssize_t n = ::pread(fd, got.data() + done, got.size() - done, static_cast<off_t>(at + done));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (done + 1 == got.size() && stream.compare(0, done, got.data(), done) == 0) held = done;
  }
  return held;
}

}  // namespace tarnwick
