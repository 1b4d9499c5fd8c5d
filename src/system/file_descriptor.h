// An open file descriptor that is closed when it goes. Every descriptor the
// program opens is held in one.
#pragma once

namespace tarnwick {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();
  // Closing also lets go of any flock taken through this descriptor.
  void reset();
  // Closes now: 0, or the errno of a close that failed (the descriptor is
  // released all the same). 0 when there was nothing to close.
  int close();

 private:
  int fd_ = -1;
};

}  // namespace tarnwick
