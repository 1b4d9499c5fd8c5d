#include "system/file_descriptor.h"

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

}  // namespace tarnwick
