/*
 * Settles how far the record stream got by setting the last journal destination's count against
 * the size of its file, and lets the file win only when it is exactly one byte ahead.
 */
#include "replay/record_delivery.h"

#include <sys/stat.h>

namespace tarnwick {

uint64_t deliveredSoFar(const JournalContents& contents) {
  if (contents.destinations.empty()) return 0;
  const JournalDestination& current = contents.destinations.back();
  uint64_t journaled = current.delivered.value_or(current.streamOffset);
  if (current.isCommand || !current.startSize || *current.startSize < 0 || !current.dev || !current.ino)
    return journaled;
  struct stat st;
  if (::stat(current.target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return journaled;
  if (static_cast<uint64_t>(st.st_dev) != *current.dev || static_cast<uint64_t>(st.st_ino) != *current.ino)
    return journaled;
  // With startSize 100, streamOffset 40 and a file of 161 bytes, ours is 61 and inFile 101, which
  // replaces a journaled 100 but not a journaled 99.
  int64_t ours = static_cast<int64_t>(st.st_size) - *current.startSize;
  if (ours < 0) return journaled;
  uint64_t inFile = current.streamOffset + static_cast<uint64_t>(ours);
  return inFile == journaled + 1 ? inFile : journaled;
}

}  // namespace tarnwick
