// Faults that end the program: the printer's, the arithmetic's and an
// off-screen cursor. Each carries the place in the program where it arose,
// shown as "XXXX:XXXX" after " at address ".
//
// How the program fails, everywhere:
// - Results, returned and handled by the caller: what is an everyday outcome
//   there. The thin operating-system helpers (the file descriptor's close
//   and read, the printer's timed writes) return 0 or an errno; a reader
//   returns std::optional or a std::variant of what it read or a problem
//   with its message (the journal reader); the journal writer, once running, returns false and keeps its
//   failure() line, because a journal that stops must not stop the battle.
// - Exceptions, for what ends the run or a step of its set-up:
//   `Fault` (raiseFault) for a fault the user is shown; `BreakRequest` and
//   `TerminalClosed` when the user or the terminal ends the run (a signal
//   to end throws the latter from a printer wait as from a key wait);
//   `JournalError` when a journal cannot be created or reopened, caught by
//   the journal's set-up (program/journal_set_up.cpp) and told on stderr;
//   std::runtime_error from CursesTerminal when the terminal cannot be used.
// - Any other exception (std::invalid_argument, std::logic_error,
//   std::bad_alloc...) is a programming error or out of memory: nothing
//   catches it but main, which restores the terminal, says "internal error"
//   and exits with status 70.
// Each catch names the exceptions it handles; none catches std::exception
// except main's last resort.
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
