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
    default: return FaultKind::DeviceFault;  // EIO, EPIPE and the rest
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

FilePrinterDevice::~FilePrinterDevice() {
  try {
    close();
  } catch (const Fault&) {
    // Too late to report; every byte was written through already.
  }
}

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

bool FilePrinterDevice::cutTo(uint64_t size) {
  open();
  struct stat st;
  if (::fstat(fd_.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (static_cast<uint64_t>(st.st_size) > size) {
    if (::ftruncate(fd_.get(), static_cast<off_t>(size)) != 0) raiseFault(writeFault(errno));
    // Our bytes that stand end here now.
    opening_.startSize = std::min(opening_.startSize, static_cast<int64_t>(size));
  }
  return true;
}

void FilePrinterDevice::close() {
  int error = fd_.close();
  if (error != 0 && error != EINTR) raiseFault(FaultKind::DeviceFault);
}

}  // namespace tarnwick
