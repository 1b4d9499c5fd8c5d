// Where the printed record goes: a file or character device, or a command's
// standard input. Nothing is opened or started before the first character.
// Every character is written through at once; faults throw Fault.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <sys/types.h>

#include "system/file_descriptor.h"
#include "system/monotonic_clock.h"

namespace tarnwick {

class WaitCompanion;

// What a destination was found to be when it was opened: for a file, its
// size then (where our bytes begin) and its identity; -1 for anything else.
struct PrinterOpening {
  int64_t startSize = -1;
  uint64_t dev = 0, ino = 0;
};

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  virtual void send(char c) = 0;
  // Opens (or starts) the destination unless it is already; the first
  // character does this too.
  virtual PrinterOpening open() { return {}; }
  // Of the bytes sent, how many the destination is known never to have
  // taken: a reader that went away with bytes still in its pipe, or a
  // command that never ran.
  virtual uint64_t untaken() const { return 0; }
  // The bytes of the regular file dev:ino past its first `size` (at most
  // `max` of them, and one more when it holds more), read by its path;
  // nullopt for paper (a device, a pipe, a command), another file, or one
  // shorter than `size`.
  virtual std::optional<std::string> heldPast(uint64_t size, uint64_t dev, uint64_t ino, size_t max) {
    (void)size, (void)dev, (void)ino, (void)max;
    return std::nullopt;
  }
  // Cuts the regular file dev:ino back by `tail` when it is `end` bytes long
  // and ends in `tail` exactly: only over bytes the caller wrote and still
  // finds there as written. True when it is cut, or was that short already;
  // false, leaving it as it is, for anything else and for paper.
  virtual bool cutBackOver(uint64_t end, std::string_view tail, uint64_t dev, uint64_t ino) {
    (void)end, (void)tail, (void)dev, (void)ino;
    return false;
  }
  // Who takes the keys that arrive while the destination is waited for.
  void setWaitCompanion(WaitCompanion* companion) { companion_ = companion; }
  // Flush and close (waits for a command to finish). Safe to call twice.
  virtual void close() {}

 protected:
  WaitCompanion* companion_ = nullptr;
};

// A file (created if missing, appended to) or a device such as /dev/usb/lp0.
// The time-out is measured on `clock`.
class FilePrinterDevice : public PrinterDevice {
 public:
  explicit FilePrinterDevice(std::string path, double timeoutSeconds = 5.0,
                             MonotonicClock& clock = systemMonotonicClock());
  // The descriptor closes itself: a failed close is too late to report.
  ~FilePrinterDevice() override = default;
  void send(char c) override;
  PrinterOpening open() override;
  void close() override;
  uint64_t untaken() const override { return untaken_; }
  std::optional<std::string> heldPast(uint64_t size, uint64_t dev, uint64_t ino, size_t max) override;
  bool cutBackOver(uint64_t end, std::string_view tail, uint64_t dev, uint64_t ino) override;

 private:
  std::string path_;
  double timeout_;
  MonotonicClock& clock_;
  FileDescriptor fd_;
  PrinterOpening opening_;
  uint64_t written_ = 0;
  uint64_t untaken_ = 0;
};

// A command run by /bin/sh, fed the record on its standard input. The
// time-out is measured on `clock`.
class CommandPrinterDevice : public PrinterDevice {
 public:
  explicit CommandPrinterDevice(std::string command, double timeoutSeconds = 5.0,
                                MonotonicClock& clock = systemMonotonicClock());
  // Waits for the command as close() does, but throws nothing: a fault is
  // too late to report, and a signal to end stops the wait, staying noted
  // for whoever ends the program; the command goes on in its own session.
  ~CommandPrinterDevice() override;
  void send(char c) override;
  PrinterOpening open() override;
  // Waits for the command to finish, however long it takes; a signal that
  // asks the program to end stops the wait (TerminalClosed).
  void close() override { finish(); }
  uint64_t untaken() const override { return untaken_; }
  // Called once when close() has waited `seconds` for the command, so that
  // the user learns what the program waits for.
  void onLongClose(double seconds, std::function<void()> notice) {
    noticeAfter_ = seconds;
    notice_ = std::move(notice);
  }

 private:
  // close(), which the destructor calls too (not virtually).
  void finish();
  // False when the child turned out not to be ours to wait for.
  bool waitForCommand(int& status);

  std::string command_;
  uint64_t written_ = 0;
  uint64_t untaken_ = 0;
  double timeout_;
  MonotonicClock& clock_;
  FileDescriptor fd_;  // the pipe to the command's standard input
  pid_t child_ = -1;
  double noticeAfter_ = 0;
  std::function<void()> notice_;
};

}  // namespace tarnwick
