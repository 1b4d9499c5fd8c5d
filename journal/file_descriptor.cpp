#include "journal/file_descriptor.h"

#include <unistd.h>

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

void FileDescriptor::reset() {
  // Linux releases the descriptor even when close fails: no retry.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace tarnwick
