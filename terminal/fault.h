// Faults that end the program: the printer's, the arithmetic's and an
// off-screen cursor. Each carries the place in the program where it arose,
// shown as "XXXX:XXXX" after " at address ".
#pragma once

#include <cstdint>
#include <exception>
#include <source_location>
#include <string>

namespace tarnwick {

enum class FaultKind {
  Overflow,
  DivisionByZero,
  IllegalFunctionCall,
  OutOfPaper,
  DeviceFault,
  DeviceTimeout,
  DeviceUnavailable,
};

// The message the user sees, e.g. "Device Timeout".
const char* faultMessage(FaultKind kind);

class Fault : public std::exception {
 public:
  Fault(FaultKind kind, std::source_location where);
  FaultKind kind() const { return kind_; }
  // "XXXX:XXXX": a hash of the source file, then the line.
  const std::string& location() const { return location_; }
  // "Overflow at address 1A2B:0042"
  std::string line() const;
  const char* what() const noexcept override { return faultMessage(kind_); }

 private:
  FaultKind kind_;
  std::string location_;
};

[[noreturn]] void raiseFault(FaultKind kind,
                             std::source_location where = std::source_location::current());

// Ctrl-C (or Ctrl-Break) typed into a line entry: the program ends with "*Break*".
struct BreakRequest {};

// The terminal went away (end of file, I/O error, SIGHUP) or a terminating
// signal arrived; the program restores what it can and ends.
struct TerminalClosed {
  int signal = 0;  // 0 when the terminal itself failed
};

}  // namespace tarnwick
