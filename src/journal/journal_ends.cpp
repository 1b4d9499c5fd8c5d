#include "journal/journal_ends.h"

#include <unistd.h>

#include <algorithm>

#include "journal/journal_format.h"

namespace tarnwick {

namespace {

const std::string& finishedLine() {
  static const std::string line = journal::encodeLine("finished");
  return line;
}

// The `count` bytes from `offset`, or "" when they cannot all be read.
std::string bytesAt(int fd, uint64_t offset, size_t count) {
  std::string got(count, '\0');
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(fd, got.data() + done, count - done, static_cast<off_t>(offset + done));
    if (n <= 0) return "";
    done += static_cast<size_t>(n);
  }
  return got;
}

}  // namespace

bool startsWithHeader(int fd, const std::string& version) {
  const std::string header = journal::encodeLine(std::string(journal::kMagic) + ' ' + version);
  return bytesAt(fd, 0, header.size()) == header;
}

bool endsFinished(std::string_view bytes) {
  const std::string& line = finishedLine();
  if (bytes.size() < line.size() || bytes.substr(bytes.size() - line.size()) != line) return false;
  return bytes.size() == line.size() || bytes[bytes.size() - line.size() - 1] == '\n';
}

bool endsFinished(int fd, uint64_t size) {
  // The finished line and the end of the line before it.
  size_t count = static_cast<size_t>(std::min<uint64_t>(size, finishedLine().size() + 1));
  return count > 0 && endsFinished(bytesAt(fd, size - count, count));
}

}  // namespace tarnwick
