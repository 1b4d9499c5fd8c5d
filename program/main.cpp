// Tarnwick: an interactive battle calculator for the referee of a fantasy
// campaign. This file sets the program up on the real terminal and owns
// every way out of it.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_state.h"
#include "chance/clock.h"
#include "chance/random_generator.h"
#include "console/console.h"
#include "console/curses_terminal.h"
#include "faults/fault.h"
#include "journal/journal_error.h"
#include "journal/journal_folder.h"
#include "journal/journal_problem.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "printer/printer.h"
#include "printer/printer_device.h"
#include "program/battle_driver.h"
#include "program/options.h"
#include "replay/journaled_clock.h"
#include "replay/journaled_printer.h"
#include "replay/journaled_terminal.h"
#include "replay/record_delivery.h"

namespace tarnwick {
namespace {

constexpr int kSoftwareErrorStatus = 70;  // EX_SOFTWARE
constexpr int kBreakStatus = 128 + SIGINT;
constexpr int kFailureStatus = 1;  // also: a journal that cannot be resumed

// The screen width to use, or 0 after saying on stderr why the program
// cannot run here.
int usableWidth() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("tarnwick: standard input and output must be a terminal\n", stderr);
    return 0;
  }
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) {
    std::fputs("tarnwick: cannot read the size of the terminal\n", stderr);
    return 0;
  }
  if (ws.ws_col < CursesTerminal::kMinColumns || ws.ws_row < CursesTerminal::kMinRows) {
    std::fprintf(stderr, "tarnwick: the terminal is %dx%d; at least %dx%d is needed\n", ws.ws_col, ws.ws_row,
                 CursesTerminal::kMinColumns, CursesTerminal::kMinRows);
    return 0;
  }
  return ws.ws_col >= 80 ? 80 : 40;
}

bool isPrinterFault(FaultKind kind) {
  return kind == FaultKind::OutOfPaper || kind == FaultKind::DeviceFault || kind == FaultKind::DeviceTimeout ||
         kind == FaultKind::DeviceUnavailable;
}

// Where the record goes. A file's path is made absolute, so that a battle
// resumed from another directory goes on writing the same file.
struct Destination {
  bool isCommand = false;
  std::string target;
};

Destination destinationOf(const Options& options) {
  if (options.printerCommand) return {true, *options.printerCommand};
  std::string path = options.printerPath;
  if (!path.empty() && path[0] != '/') {
    char* here = getcwd(nullptr, 0);
    if (here != nullptr) {
      path = std::string(here) + "/" + path;
      std::free(here);
    }
  }
  return {false, path};
}

// The run's journal: new, or the one being resumed; absent with
// --no-journal or when it cannot be made (which does not stop the battle).
struct JournalSetUp {
  std::unique_ptr<JournalWriter> writer;
  std::optional<JournalContents> resumed;
  Destination destination;
  std::optional<TimeOfDay> fixedTime;
  int width = 80;
  uint64_t delivered = 0;
  std::string trouble;  // why no journal is kept, for stderr at the end
};

// The journal to resume, read and checked before the terminal is touched;
// nullopt after saying on stderr why there is none.
std::optional<JournalContents> journalToResume(const Options& options) {
  std::variant<JournalContents, JournalProblem> found =
      options.resumeFile ? readJournal(*options.resumeFile, TARNWICK_VERSION)
                         : findJournalToResume(journalFolder(options.journalDir), TARNWICK_VERSION);
  if (auto* problem = std::get_if<JournalProblem>(&found)) {
    std::fprintf(stderr, "%s\n", problem->line.c_str());
    return std::nullopt;
  }
  // A journal names the record command to run and the keys to act on: one
  // that someone else could have written is not taken.
  JournalContents& contents = std::get<JournalContents>(found);
  struct stat st;
  if (::stat(contents.path.c_str(), &st) != 0 || st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    std::fprintf(stderr, "tarnwick: %s: not resumed: a journal must be yours and writable by you alone\n",
                 printable(contents.path).c_str());
    return std::nullopt;
  }
  return std::move(contents);
}

// false after saying on stderr why the journal cannot be resumed.
bool setUpJournal(const Options& options, int width, JournalSetUp& j) {
  j.width = width;
  j.fixedTime = options.fixedTime;
  j.destination = destinationOf(options);
  if (options.resume) {
    j.resumed = journalToResume(options);
    if (!j.resumed) return false;
    j.delivered = deliveredSoFar(*j.resumed);
    try {
      j.writer = JournalWriter::reopen(*j.resumed);
    } catch (const JournalError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return false;
    }
    j.width = j.resumed->options.width;
    j.fixedTime = j.resumed->options.fixedTime;
    if (options.printerGiven) {
      // A new destination takes the record from where the last one stopped.
      j.writer->destination(j.destination.isCommand, j.destination.target, j.delivered);
    } else {
      const JournalDestination& last = j.resumed->destinations.back();
      j.destination = {last.isCommand, last.target};
    }
    return true;
  }
  if (options.noJournal) return true;
  std::string folder = journalFolder(options.journalDir);
  if (folder.empty()) {
    j.trouble = "tarnwick: no journal was kept: neither XDG_STATE_HOME nor HOME is an absolute path";
    return true;
  }
  JournalOptions recorded{width, options.fixedTime, j.destination.isCommand, j.destination.target};
  try {
    j.writer = JournalWriter::create(folder, TARNWICK_VERSION, recorded);
  } catch (const std::exception& e) {
    j.trouble = std::string(e.what()) + " (no journal was kept)";
  }
  return true;
}

// Finished journals beyond the newest few go when a run ends well: tidying
// that would only slow the start.
void tidyJournals(const Options& options, const JournalSetUp& j) {
  if (!j.writer) return;
  std::string folder = j.resumed ? std::filesystem::path(j.resumed->path).parent_path().string()
                                 : journalFolder(options.journalDir);
  if (!folder.empty()) pruneFinishedJournals(folder, TARNWICK_VERSION);
}

// Says on stderr when the battle could not be journaled as it went.
void reportJournal(const JournalSetUp& j) {
  if (!j.trouble.empty()) std::fprintf(stderr, "%s\n", j.trouble.c_str());
  if (j.writer && j.writer->failed())
    std::fprintf(stderr, "%s (the journal stopped there)\n", j.writer->failure().c_str());
}

// The battle cannot go on from its journal: it ended for good.
void finishJournal(JournalSetUp& j) {
  if (j.writer) j.writer->finished();
}

// Closes the record's destination (waiting for a command to finish). A
// fault in doing so is reported and turns a clean end into a failed one.
int closePrinter(PrinterDevice& device, int status) {
  try {
    device.close();
  } catch (const Fault& f) {
    std::fprintf(stderr, "%s\n", f.line().c_str());
    return status == 0 ? 1 : status;
  }
  return status;
}

int run(const Options& options) {
  int width = usableWidth();
  if (width == 0) return kUsageExitStatus;

  JournalSetUp journal;
  if (!setUpJournal(options, width, journal)) return kFailureStatus;

  // A record command that exits early must show as a printer fault, not kill us.
  signal(SIGPIPE, SIG_IGN);
  // A record file at the size limit then fails its write with EFBIG, which
  // ends the program as a full printer does, instead of killing it with
  // the terminal left raw.
  signal(SIGXFSZ, SIG_IGN);

  SystemClock systemClock(journal.fixedTime);
  std::unique_ptr<CursesTerminal> curses;
  try {
    curses = std::make_unique<CursesTerminal>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarnwick: %s\n", e.what());
    return kUsageExitStatus;
  }
  std::unique_ptr<PrinterDevice> device;
  if (journal.destination.isCommand)
    device = std::make_unique<CommandPrinterDevice>(journal.destination.target);
  else
    device = std::make_unique<FilePrinterDevice>(journal.destination.target);
  device->setWaitCompanion(curses.get());

  // A resumed battle is first replayed from its journal, unseen.
  std::vector<std::string> keys;
  std::vector<TimeOfDay> times;
  if (journal.resumed) {
    keys = std::move(journal.resumed->keys);
    times = std::move(journal.resumed->times);
  }
  JournalWriter* writer = journal.writer.get();
  JournaledPrinterDevice record(*device, writer, journal.delivered, !keys.empty());
  JournaledClock clock(systemClock, writer, std::move(times));
  JournaledTerminal terminal(*curses, writer, std::move(keys), &record);

  Console console(terminal, clock, journal.width);
  Printer printer(record);
  RandomGenerator random;
  BattleState state;
  Battle battle{state, console, printer, random, clock};

  try {
    startBattle(battle);
    finishJournal(journal);
    console.endLine();
    console.speaker().silence();
    curses->restore();
    tidyJournals(options, journal);
    reportJournal(journal);
    return closePrinter(record, 0);
  } catch (const Fault& f) {
    // A printer fault can be mended and the battle resumed; a fault of the
    // arithmetic would only come again.
    if (!isPrinterFault(f.kind())) finishJournal(journal);
    console.endLine();
    console.writeText(f.line());
    console.endLine();
    console.show();
    console.speaker().silence();
    curses->restore();
    std::fprintf(stderr, "%s\n", f.line().c_str());
    reportJournal(journal);
    // Nothing more goes to a printer that failed: do not wait on it. Its
    // command, if any, sees the end of its input when we exit.
    if (isPrinterFault(f.kind())) std::_Exit(kFailureStatus);
    return closePrinter(record, kFailureStatus);
  } catch (const BreakRequest&) {
    finishJournal(journal);  // asked to stop: replaying it would only stop again
    console.show();          // the line entry has written "*Break*"
    curses->restore();
    std::fputs("*Break*\n", stderr);
    reportJournal(journal);
    return closePrinter(record, kBreakStatus);
  } catch (const TerminalClosed& closed) {
    curses->restore();
    if (closed.signal == 0) std::fputs("tarnwick: the terminal went away\n", stderr);
    // Asked to go, or left without a terminal: do not wait on a record
    // command that may never end. It sees the end of its input as we exit.
    // The journal stays unfinished, so the battle can be resumed.
    std::_Exit(closed.signal != 0 ? 128 + closed.signal : kFailureStatus);
  } catch (const std::exception& e) {
    curses->restore();
    std::fprintf(stderr, "tarnwick: internal error: %s\n", e.what());
    return closePrinter(record, kSoftwareErrorStatus);
  } catch (...) {
    curses->restore();
    std::fputs("tarnwick: internal error\n", stderr);
    return closePrinter(record, kSoftwareErrorStatus);
  }
}

}  // namespace
}  // namespace tarnwick

int main(int argc, char* argv[]) {
  using tarnwick::ParsedCommandLine;
  ParsedCommandLine parsed = tarnwick::parseCommandLine(argc, argv);
  switch (parsed.action) {
    case ParsedCommandLine::Action::Help:
    case ParsedCommandLine::Action::Version:
      std::fputs(parsed.text.c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case ParsedCommandLine::Action::Usage:
      std::fputs(parsed.text.c_str(), stderr);
      return tarnwick::kUsageExitStatus;
    case ParsedCommandLine::Action::Run: break;
  }
  return tarnwick::run(parsed.options);
}
