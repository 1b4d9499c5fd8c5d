// Tarnwick: an interactive battle calculator for the referee of a fantasy
// campaign. This file sets the program up on the real terminal and owns
// every way out of it: which failures are exceptions and which are results
// is written in system/fault.h.
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_state.h"
#include "journal/journal_folder.h"
#include "journal/journal_writer.h"
#include "replay/journaled_clock.h"
#include "replay/journaled_printer.h"
#include "replay/journaled_terminal.h"
#include "replay/record_delivery.h"
#include "replay/undoable_terminal.h"
#include "printer/printer.h"
#include "printer/printer_device.h"
#include "program/early_keys.h"
#include "program/journal_set_up.h"
#include "program/options.h"
#include "program/printer_fault_hint.h"
#include "program/resume_offer.h"
#include "program/undoable_battle.h"
#include "program/unfinished_battle.h"
#include "system/clock.h"
#include "terminal/console.h"
#include "terminal/curses_terminal.h"
#include "system/fault.h"
#include "battle/random_generator.h"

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

std::unique_ptr<CursesTerminal> openTerminal() {
  try {
    return std::make_unique<CursesTerminal>();
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "tarnwick: %s\n", e.what());
    return nullptr;
  }
}

constexpr int kGoOn = -1;

// A normal start that finds an unfinished battle asks first whether to
// resume it: yes turns the run into its resume, no sets it aside. Nothing of
// this goes into a journal. kGoOn, or the exit status when the run ends here.
int offerUnfinishedBattle(Options& options, int width, std::unique_ptr<CursesTerminal>& curses,
                          std::deque<std::string>& keysAfter, JournalSetUp& journal) {
  if (options.resume || options.noJournal || options.fixedTime || !isatty(STDIN_FILENO)) return kGoOn;
  std::optional<ResumeOffer> offer = findResumeOffer(journalFolder(options.journalDir));
  if (!offer) return kGoOn;
  curses = openTerminal();
  if (!curses) return kUsageExitStatus;
  SystemClock clock;
  OfferAnswer answer;
  try {
    OfferReply reply = askResumeOffer(*curses, clock, width, *offer);
    answer = reply.answer;
    keysAfter = std::move(reply.keysAfter);
  } catch (const TerminalClosed& closed) {
    curses->restore();
    if (closed.signal == 0) std::fputs("tarnwick: the terminal went away\n", stderr);
    return closed.signal != 0 ? 128 + closed.signal : kFailureStatus;
  }
  switch (answer) {
    case OfferAnswer::Resume:
      // The journal offered, held since it was read.
      options.resume = true;
      options.resumeFile = offer->battle.journal.path;
      journal.offered = std::move(offer->battle.journal.contents);
      journal.offeredLock = std::move(offer->lock);
      return kGoOn;
    case OfferAnswer::SetAside: setAsideOffered(*offer); return kGoOn;
    case OfferAnswer::NewBattle: return kGoOn;
    case OfferAnswer::Leave: curses->restore(); return 0;
    case OfferAnswer::Quit: break;
  }
  curses->restore();
  std::fputs("*Break*\n", stderr);
  return kBreakStatus;
}

int run(Options options) {
  int width = usableWidth();
  if (width == 0) return kUsageExitStatus;

  // A file at the size limit then fails its write with EFBIG instead of
  // killing us: from the journal's very first line (a journal that cannot be
  // written is removed and the battle goes on; one that cannot be resumed is
  // refused with a message) to the record file, whose full disk ends the
  // program as a full printer does, with the terminal restored.
  signal(SIGXFSZ, SIG_IGN);
  std::unique_ptr<CursesTerminal> curses;
  std::deque<std::string> keysAfterOffer;
  JournalSetUp journal;
  if (int status = offerUnfinishedBattle(options, width, curses, keysAfterOffer, journal); status != kGoOn)
    return status;
  if (!setUpJournal(options, width, journal)) {
    if (curses) curses->restore();
    std::fprintf(stderr, "%s\n", journal.refusal.c_str());
    return kFailureStatus;
  }

  // Ignored once, here, for every destination: a record command that exits
  // early, or a named pipe whose reader has gone, must show as a printer
  // fault (EPIPE), not kill us.
  signal(SIGPIPE, SIG_IGN);

  SystemClock systemClock(journal.fixedTime);
  if (!curses) curses = openTerminal();
  if (!curses) return kUsageExitStatus;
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
  // A record file tells how much more of the record it took than the journal knows.
  JournaledPrinterDevice::Witness witness;
  if (journal.resumed) {
    witness = [&resumed = *journal.resumed, from = journal.delivered](std::string_view held) {
      return heldByFile(resumed, from, held);
    };
  }
  JournaledPrinterDevice record(*device, writer, journal.delivered, !keys.empty(), std::move(witness));
  record.tookOverAt(journal.takeover);
  if (journal.anchor) record.anchoredAt(journal.anchor->first, journal.anchor->second);
  JournaledClock clock(systemClock, writer, std::move(times));
  EarlyKeys early(*curses, std::move(keysAfterOffer));
  JournaledTerminal terminal(early, writer, std::move(keys), &record);
  early.logEarlyKeys();
  UndoableTerminal undoable(terminal, &record);

  UndoableBattle battle(undoable, clock, record, journal.width);
  Console& console = battle.console();

  try {
    // Keys typed ahead may have ended the battle within the replay: what
    // they printed goes out before the journal is finished. A printer fault
    // in doing so takes the place of that end, and leaves it to resume.
    try {
      battle.play();
    } catch (const Fault& f) {
      // A printer fault cannot come during a replay, which prints nothing.
      if (!isPrinterFault(f.kind())) terminal.endReplay();
      throw;
    } catch (const BreakRequest&) {
      terminal.endReplay();
      throw;
    }
    terminal.endReplay();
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
    if (isPrinterFault(f.kind())) std::fputs(printerFaultHint(journal, journalFolder(std::nullopt)).c_str(), stderr);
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
    case ParsedCommandLine::Action::List:
      return tarnwick::listUnfinishedBattles(tarnwick::journalFolder(parsed.options.journalDir));
    case ParsedCommandLine::Action::Run: break;
  }
  try {
    return tarnwick::run(parsed.options);
  } catch (const std::exception& e) {
    // A programming error outside the battle's own handlers (see system/fault.h).
    std::fprintf(stderr, "tarnwick: internal error: %s\n", e.what());
    return tarnwick::kSoftwareErrorStatus;
  }
}
