// Faults that end the program: the printer's, the arithmetic's and an
// off-screen cursor. Each carries the place in the program where it arose,
// shown as "XXXX:XXXX" after " at address ".
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace tarnwick {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// Compilers whose standard library lacks std::source_location (clang 14
// with libstdc++, used for fuzzing) still have the builtins it rests on.
struct SourceLocation {
  static constexpr SourceLocation current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    SourceLocation where;
    where.file_ = file;
    where.line_ = line;
    return where;
  }
  constexpr const char* file_name() const { return file_; }
  constexpr unsigned line() const { return line_; }

 private:
  const char* file_ = "";
  unsigned line_ = 0;
};
#endif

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
  Fault(FaultKind kind, SourceLocation where);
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
                             SourceLocation where = SourceLocation::current());

// Ctrl-C (or Ctrl-Break) typed into a line entry: the program ends with "*Break*".
struct BreakRequest {};

// The terminal went away (end of file, I/O error, SIGHUP) or a terminating
// signal arrived; the program restores what it can and ends.
struct TerminalClosed {
  int signal = 0;  // 0 when the terminal itself failed
};

}  // namespace tarnwick
