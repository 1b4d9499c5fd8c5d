// CommandPrinterDevice: the record fed to a command run by /bin/sh.
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "printer/printer_device.h"
#include "printer/timed_write.h"
#include "system/fault.h"
#include "system/signals.h"

namespace tarnwick {

namespace {

// The shell's status for a command it could not find or run.
bool notRunnable(int status) { return WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127); }

// In the child, before exec: only async-signal-safe calls.
[[noreturn]] void runCommand(int input, char* const argv[]) {
  // A session of its own: the hangup of our terminal (a dropped connection,
  // or our death as the session's leader) must not kill a spooler before it
  // has read to the end of its input and printed what it got.
  setsid();
  defaultSignalsForChild();
  // The command's own output must never reach our screen.
  int null = ::open("/dev/null", O_RDWR);
  if (input != STDIN_FILENO)
    dup2(input, STDIN_FILENO);
  else
    fcntl(input, F_SETFD, 0);  // keep it open across exec
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  }
  close_range(3, ~0U, 0);  // nothing of ours (the terminal above all) is handed on
  execv("/bin/sh", argv);
  _exit(127);
}

// Readable once the child has ended, where the kernel has pidfds; without
// one the wait looks again every tenth of a second.
FileDescriptor endOfChild(pid_t child) {
#ifdef SYS_pidfd_open
  return FileDescriptor(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
#else
  (void)child;
  return FileDescriptor();
#endif
}

constexpr int kLookAgainMilliseconds = 100;

}  // namespace

bool CommandPrinterDevice::waitForCommand(int& status) {
  FileDescriptor ended = endOfChild(child_);
  const double noticeAt = clock_.now() + noticeAfter_;
  bool noticed = !notice_;
  for (;;) {
    pid_t done = waitpid(child_, &status, WNOHANG);
    if (done == child_) {
      child_ = -1;
      return true;
    }
    if (done < 0 && errno != EINTR) {
      child_ = -1;
      return false;  // not ours to wait for after all
    }
    int wait = ended.valid() ? -1 : kLookAgainMilliseconds;
    if (!noticed) {
      int untilNotice = clock_.millisecondsUntil(noticeAt);
      if (untilNotice == 0) {
        noticed = true;
        notice_();
      } else if (wait < 0 || untilNotice < wait) {
        wait = untilNotice;
      }
    }
    // A signal to end stops the wait (TerminalClosed); the command goes on
    // in its own session.
    pollWithCompanion(ended.get(), POLLIN, wait, clock_, nullptr);
  }
}

CommandPrinterDevice::CommandPrinterDevice(std::string command, double timeoutSeconds, MonotonicClock& clock)
    : command_(std::move(command)), timeout_(timeoutSeconds), clock_(clock) {}

CommandPrinterDevice::~CommandPrinterDevice() {
  notice_ = nullptr;  // nothing is told from a destructor, and nothing can throw from it
  try {
    finish();
  } catch (const Fault&) {
    // Too late to report.
  } catch (const TerminalClosed&) {
    // endingSignal() still says which signal: the program ends on it.
  }
}

PrinterOpening CommandPrinterDevice::open() {
  if (!fd_.valid() && child_ < 0) {
    // A command that exits early gives EPIPE (main ignores SIGPIPE).
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) raiseFault(FaultKind::DeviceUnavailable);
    FileDescriptor readEnd(ends[0]), writeEnd(ends[1]);
    std::string shell = "sh", dashC = "-c";
    char* argv[] = {shell.data(), dashC.data(), command_.data(), nullptr};
    pid_t pid = fork();
    if (pid == 0) runCommand(readEnd.get(), argv);
    readEnd.reset();
    if (pid < 0) raiseFault(FaultKind::DeviceUnavailable);
    child_ = pid;
    fd_ = std::move(writeEnd);
    fcntl(fd_.get(), F_SETFL, fcntl(fd_.get(), F_GETFL) | O_NONBLOCK);
  }
  return {};
}

void CommandPrinterDevice::send(char c) {
  open();
  if (!fd_.valid()) raiseFault(FaultKind::DeviceFault);  // the pipe broke earlier
  int error = writeByteWithin(fd_.get(), c, timeout_, clock_, companion_);
  if (error == 0) {
    ++written_;
    return;
  }
  if (error == ETIMEDOUT) raiseFault(FaultKind::DeviceTimeout);
  if (error != EPIPE) raiseFault(FaultKind::DeviceFault);

  // The command has closed its input: what it left in the pipe it never
  // took, and why it stopped decides the message.
  untaken_ = unreadInPipe(fd_.get(), written_);
  fd_.reset();
  const double deadline = clock_.now() + timeout_;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(child_, &status, WNOHANG);
    if (done == child_) {
      child_ = -1;
      if (notRunnable(status)) {
        untaken_ = written_;  // the shell found nothing to run: nothing was read
        raiseFault(FaultKind::DeviceUnavailable);
      }
      raiseFault(FaultKind::DeviceFault);
    }
    if ((done < 0 && errno != EINTR) || clock_.now() >= deadline) raiseFault(FaultKind::DeviceFault);
    pollWithCompanion(-1, 0, 5, clock_, companion_);
  }
}

void CommandPrinterDevice::finish() {
  fd_.reset();  // end of input for the command
  if (child_ < 0) return;
  int status = 0;
  if (!waitForCommand(status)) return;
  // A command that failed did not print the record: say so.
  if (notRunnable(status)) raiseFault(FaultKind::DeviceUnavailable);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) raiseFault(FaultKind::DeviceFault);
}

}  // namespace tarnwick
