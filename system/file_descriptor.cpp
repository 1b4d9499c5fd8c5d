/*
 * Holds one descriptor at a time, with -1 for none, and reads a file whole. The number leaves fd_
 * before it is closed or handed over, so it is never closed twice.
 */
#include "system/file_descriptor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tarnwick {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int FileDescriptor::release() { return std::exchange(fd_, -1); }

void FileDescriptor::reset() { close(); }

int FileDescriptor::close() {
  if (fd_ < 0) return 0;
  // Linux releases the descriptor even when close fails: no retry.
  return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno;
}

// Returns 0 or an errno; after an error data still holds what was read before it.
int readToEnd(int fd, std::string& data) {
  data.clear();
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  off_t offset = 0;
  for (;;) {
    // Reads at an explicit offset, so the descriptor's own position neither matters nor moves.
    ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    data.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
}

}  // namespace tarnwick
