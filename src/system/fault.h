// Faults that end the program: the printer's, the arithmetic's and an
// off-screen cursor. Each carries the place in the program where it arose,
// shown as "XXXX:XXXX" after " at address ".
//
// How the program fails, everywhere (tests/layers/check_failure_policy.sh
// holds the code to the parts of this that a search can check):
// - Results, returned and handled by the caller, for what is an everyday
//   outcome there:
//   * 0 or an errno, from the thin operating-system helpers alone (the file
//     descriptor's close, system/file_descriptor.cpp; the printer's timed
//     writes and waits, printer/timed_write.cpp, ETIMEDOUT when the time is
//     up; the journal's whole-line write, journal/journal_writer.cpp);
//   * std::optional, empty when the thing is not there, does not parse, or
//     is a reason and nothing went wrong. A text never stands empty for
//     none, but where it is a key, a letter or a name, none of which is
//     ever empty: no key pending (pollKey, terminal/terminal_backend.h and
//     terminal/console.h), no such letter in a short unit code
//     (battle/battle_state.h), no name for a line that is not a record
//     line of its own (battle/battle_record.h, replay/record_withdrawal.h);
//   * a std::variant of what was read or a JournalProblem with its message
//     (the journal reader);
//   * false for a step that did not take (setting a journal aside, cutting a
//     record back, a journal that cannot be summarised), with the reason
//     kept where the caller must tell it: the journal writer's failure()
//     (a journal that stops must not stop the battle) and the journal
//     set-up's refusal;
//   * in program/ only, a value that says the run cannot go on after the
//     reason was told on stderr: a width of 0, a null terminal, an exit
//     status.
// - Exceptions, for what ends the run or a step of its set-up:
//   `Fault` (raiseFault) for a fault the user is shown; `BreakRequest` and
//   `TerminalClosed` when the user or the terminal ends the run (a signal
//   to end throws the latter from a printer wait as from a key wait);
//   `JournalError` when a journal cannot be created or reopened, caught by
//   the journal's set-up (program/journal_set_up.cpp) and told on stderr;
//   std::runtime_error from CursesTerminal when the terminal cannot be used
//   (caught where main opens it, program/main.cpp) and from SignalCatcher
//   when its wake-up pipe cannot be made (caught by CursesTerminal, which
//   then cannot be used: terminal/curses_terminal.cpp; and by main's wait
//   for the record command, which then waits without one).
// - A Fault is carried as a value, not thrown on, where an exchange is
//   reckoned for what it would do rather than fought: resolveExchange
//   (battle/exchange.cpp) catches it into the outcome's fault; the outlook
//   catches it in its inner loops, into a fault's probability
//   (outlook/casualty_law.cpp) and a run that leaves the batch
//   (outlook/continuation.cpp); the replay of a battle unseen ends there, as
//   at a break (program/battle_so_far.cpp), and so does a watched battle,
//   the fault's line on its screen (program/watched_battle.cpp). A fault
//   between a summary's rows is caught only to write the rows a 40-column
//   summary holds back, and thrown on (battle/live_exchange.cpp). A
//   destructor throws nothing:
//   the record command's (printer/printer_command.cpp) catches the Fault and
//   the TerminalClosed its wait can throw.
// - Control transfers, which are not failures: a `ControlTransfer` is thrown
//   to unwind to the one place that waits for it, and nothing else catches
//   it: `Rebuild` (an answer taken back: the battle is built again,
//   program/undoable_battle.cpp), `KeysUsedUp` (a replay of a journal's
//   keys has reached their end, program/battle_so_far.cpp) and `WatchEnded`
//   (a watched journal's battle is over, or the watcher leaves: caught where
//   the watched battle is played, program/watched_battle.cpp, and where the
//   watch ends, watch/watch_run.cpp, which also catches the CursesTerminal's
//   std::runtime_error and the TerminalClosed that end a watch).
// - A precondition the caller broke is a programming error: the callee
//   throws std::invalid_argument saying which (std::logic_error for a second
//   SignalCatcher); no assert, which a release build leaves out and which
//   would end the program with the terminal as it was.
// - Any other exception (a broken precondition's std::invalid_argument,
//   std::logic_error, std::bad_alloc...) is a programming error or out of
//   memory: nothing catches it but main, which restores the terminal, says
//   "internal error" and exits with status 70.
// Each catch names the exceptions it handles, in a file named above; none
// catches std::exception except main's last resort, and `catch (...)` is
// main's last resort or does its part and throws the exception on.
// Every descriptor the program opens is held in a FileDescriptor, but for
// one handed to a C stream for curses (the stream closes it), the signal
// handlers' wake pipe (plain ints a handler can reach, closed through a
// FileDescriptor) and a command's child's between fork and exec.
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
  // "Overflow at address 1A2B:0042": the address is a hash of the source
  // file, then the line.
  std::string line() const;
  const char* what() const noexcept override { return faultMessage(kind_); }

 private:
  FaultKind kind_;
  std::string location_;  // "XXXX:XXXX"
};

[[noreturn]] void raiseFault(FaultKind kind, SourceLocation where = SourceLocation::current());

// Ctrl-C (or Ctrl-Break) typed into a line entry: the program ends with "*Break*".
struct BreakRequest {};

// The terminal went away (end of file, I/O error, SIGHUP) or a terminating
// signal arrived; the program restores what it can and ends.
struct TerminalClosed {
  int signal = 0;  // 0 when the terminal itself failed
};

// What a control transfer derives from (see the policy above): it is caught
// where it is awaited, never taken for a failure.
struct ControlTransfer {};

}  // namespace tarnwick
