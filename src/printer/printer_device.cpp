#include "printer/printer_device.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "printer/timed_write.h"
#include "system/fault.h"

namespace tarnwick {

namespace {

// A FIFO with no reader refuses a non-blocking open; it is polled this often
// until the time-out.
constexpr int kOpenRetryMilliseconds = 10;

FaultKind writeFault(int error) {
  switch (error) {
    case ETIMEDOUT: return FaultKind::DeviceTimeout;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FaultKind::OutOfPaper;  // the file may grow no more
    default: return FaultKind::DeviceFault;    // EIO, EPIPE and the rest
  }
}

// ENXIO also means a device node with no device behind it: only a FIFO
// may get a reader later.
bool isFifo(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace

FilePrinterDevice::FilePrinterDevice(std::string path, double timeoutSeconds, MonotonicClock& clock)
    : path_(std::move(path)), timeout_(timeoutSeconds), clock_(clock) {}

PrinterOpening FilePrinterDevice::open() {
  if (!fd_.valid()) {
    // A FIFO whose reader has gone gives EPIPE (main ignores SIGPIPE).
    const double deadline = clock_.now() + timeout_;
    for (;;) {
      fd_ = FileDescriptor(
          ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666));
      if (fd_.valid()) break;
      if (errno == EINTR) continue;
      if (errno != ENXIO || !isFifo(path_)) raiseFault(FaultKind::DeviceUnavailable);
      if (clock_.now() >= deadline) raiseFault(FaultKind::DeviceTimeout);
      pollWithCompanion(-1, 0, kOpenRetryMilliseconds, clock_, companion_);
    }
    struct stat st;
    if (::fstat(fd_.get(), &st) == 0) {
      opening_.dev = static_cast<uint64_t>(st.st_dev);
      opening_.ino = static_cast<uint64_t>(st.st_ino);
      // Appended to: our bytes begin at its size now. A device has no such place.
      opening_.startSize = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : -1;
    }
  }
  return opening_;
}

void FilePrinterDevice::send(char c) {
  open();
  int error = writeByteWithin(fd_.get(), c, timeout_, clock_, companion_);
  if (error == 0) {
    ++written_;
    return;
  }
  if (error == EPIPE) {
    // A named pipe's reader has gone: what it left unread it never took.
    untaken_ = unreadInPipe(fd_.get(), written_);
  }
  raiseFault(writeFault(error));
}

namespace {

// The regular file at `path`, opened without creating it (O_NONBLOCK: a FIFO
// now in its place must not hang the open), when it is dev:ino.
FileDescriptor openSameFile(const std::string& path, int flags, uint64_t dev, uint64_t ino, struct stat& st) {
  FileDescriptor fd(::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_dev) != dev ||
      static_cast<uint64_t>(st.st_ino) != ino) {
    return FileDescriptor();
  }
  return fd;
}

// `count` bytes from `offset`, fewer at the end of the file.
std::string readAt(int fd, uint64_t offset, size_t count) {
  std::string got(count, '\0');
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(fd, got.data() + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  got.resize(done);
  return got;
}

}  // namespace

std::optional<std::string> FilePrinterDevice::heldPast(uint64_t size, uint64_t dev, uint64_t ino, size_t max) {
  struct stat st;
  FileDescriptor fd = openSameFile(path_, O_RDONLY, dev, ino, st);
  if (!fd.valid() || static_cast<uint64_t>(st.st_size) < size) return std::nullopt;
  return readAt(fd.get(), size, max + 1);
}

bool FilePrinterDevice::cutBackOver(uint64_t end, std::string_view tail, uint64_t dev, uint64_t ino) {
  struct stat st;
  FileDescriptor fd = openSameFile(path_, O_RDWR, dev, ino, st);
  if (!fd.valid() || end < tail.size()) return false;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size == end - tail.size()) return true;
  if (size != end || readAt(fd.get(), end - tail.size(), tail.size()) != tail) return false;
  if (::ftruncate(fd.get(), static_cast<off_t>(end - tail.size())) != 0) raiseFault(writeFault(errno));
  return true;
}

void FilePrinterDevice::close() {
  int error = fd_.close();
  if (error != 0 && error != EINTR) raiseFault(FaultKind::DeviceFault);
}

}  // namespace tarnwick
