// Every way the program can end, and what each does on its way out, in one
// table (way_out.cpp); leave() takes the steps in one order for all of them:
//
//   1. the battle screen's last state (a fault's line, "*Break*" as the line
//      entry wrote it, or left as it is), and the speaker silenced;
//   2. the terminal given back, before anything is written to stderr;
//   3. the message on stderr, and for a printer fault where the record was
//      going;
//   4. the record's destination closed, waiting for a record command to
//      finish (a signal to end stops that wait), or left as it is when it
//      failed or the user asked the program to go;
//   5. the journal finished, once the destination is closed: a battle whose
//      end was not seen through stays resumable;
//   6. old journals tidied, and the journal's own trouble reported;
//   7. the exit status; 128 + n for signal n, and then at once, without the
//      destructors that would wait on the destination.
#pragma once

#include <optional>
#include <string>

namespace tarnwick {

constexpr int kFailureStatus = 1;         // also: a journal that cannot be resumed
constexpr int kBreakStatus = 130;         // as the shell shows SIGINT
constexpr int kSoftwareErrorStatus = 70;  // EX_SOFTWARE

enum class WayOut {
  Finished,       // "E" at the end
  Fault,          // of the arithmetic, or an off-screen cursor
  PrinterFault,   // can be mended and the battle resumed
  Break,          // Ctrl-C in a line entry
  Signal,         // SIGTERM, SIGHUP, SIGINT or SIGQUIT from outside
  TerminalGone,   // end of input, or an I/O error on the terminal
  InternalError,  // a programming error, or out of memory
  Declined,       // "quit" at the offer of an unfinished battle
  Left,           // "leave" at the notice of a battle running elsewhere
  Refused,        // the journal to resume cannot be resumed
  Unusable,       // not a terminal, too small, of an unknown type; a record destination that cannot work
};

struct WayOutSteps {
  enum class LastScreen { AsItIs, EndLine, ShowFault, ShowBreak };
  enum class Destination { Untouched, Close, LeaveAsItIs };
  LastScreen screen;
  bool printerHint;  // where the record was going, after the message
  Destination destination;
  bool finishJournal;  // replaying the battle would only end it again
  bool tidyJournals;
  bool reportJournal;
  int status;  // kBySignal: 128 + the signal
};

constexpr int kBySignal = -1;

const WayOutSteps& stepsFor(WayOut way);

// How the run ends: the way, the line for stderr if any (a fault's line for
// the screen too) and the signal of WayOut::Signal.
struct Leaving {
  WayOut way;
  std::optional<std::string> message = std::nullopt;
  int signal = 0;
};

// What the program has to carry the steps out with; a piece that does not
// exist yet (no battle at the offer, no journal) does nothing.
class WayOutActions {
 public:
  virtual ~WayOutActions() = default;
  // `message` is the fault's line for ShowFault.
  virtual void lastScreen(WayOutSteps::LastScreen screen, const std::optional<std::string>& message) = 0;
  virtual void restoreTerminal() = 0;
  virtual void tell(const std::string& line) = 0;  // one line on stderr
  virtual void tellPrinterHint() = 0;
  // Closes the destination: the fault's line if it failed; `stoppedBy` the
  // signal that ended the wait for a record command.
  struct Closing {
    std::optional<std::string> faultLine;
    int stoppedBy = 0;
  };
  virtual Closing closeDestination() = 0;
  virtual bool journaled() const = 0;  // a journal is kept and can be resumed
  virtual void finishJournal() = 0;
  virtual void tidyJournals() = 0;
  virtual void reportJournal() = 0;
};

// The status to exit with; `atOnce` to exit without running destructors,
// `signal` to end as that signal does (see system/signals.h).
struct Exit {
  int status = 0;
  bool atOnce = false;
  int signal = 0;
};

Exit leave(const Leaving& leaving, WayOutActions& actions);

}  // namespace tarnwick
