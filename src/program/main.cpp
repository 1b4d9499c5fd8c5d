// Tarnwick: an interactive battle calculator for the referee of a fantasy
// campaign. This file sets the program up on the real terminal and owns
// every way out of it: which failures are exceptions and which are results
// is written in system/fault.h.
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_record.h"
#include "battle/battle_state.h"
#include "journal/journal_folder.h"
#include "journal/journal_writer.h"
#include "replay/journaled_clock.h"
#include "replay/journaled_printer.h"
#include "replay/journaled_terminal.h"
#include "replay/undoable_terminal.h"
#include "printer/printer.h"
#include "printer/printer_device.h"
#include "outlook/outlook_session.h"
#include "program/campaign_set_up.h"
#include "program/destination_check.h"
#include "program/early_keys.h"
#include "program/journal_set_up.h"
#include "program/options.h"
#include "program/printer_fault_hint.h"
#include "program/resume_offer.h"
#include "program/undoable_battle.h"
#include "program/way_out.h"
#include "program/finished_battles.h"
#include "program/watched_battle.h"
#include "watch/watch_run.h"
#include "program/unfinished_battle.h"
#include "system/clock.h"
#include "terminal/console.h"
#include "terminal/curses_terminal.h"
#include "terminal/screen.h"
#include "system/fault.h"
#include "system/processors.h"
#include "system/signals.h"
#include "battle/random_generator.h"

namespace tarnwick {
namespace {

// The screen width to use, or 0 with `why` saying why the program cannot
// run here.
int usableWidth(std::string& why) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    why = "tarnwick: standard input and output must be a terminal";
    return 0;
  }
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) {
    why = "tarnwick: cannot read the size of the terminal";
    return 0;
  }
  if (ws.ws_col < CursesTerminal::kMinColumns || ws.ws_row < CursesTerminal::kMinRows) {
    why = "tarnwick: the terminal is " + std::to_string(ws.ws_col) + "x" + std::to_string(ws.ws_row) + "; at least " +
          std::to_string(CursesTerminal::kMinColumns) + "x" + std::to_string(CursesTerminal::kMinRows) + " is needed";
    return 0;
  }
  return ws.ws_col >= 80 ? 80 : 40;
}

bool isPrinterFault(FaultKind kind) {
  return kind == FaultKind::OutOfPaper || kind == FaultKind::DeviceFault || kind == FaultKind::DeviceTimeout ||
         kind == FaultKind::DeviceUnavailable;
}

// Whether what goes to stderr shows on the terminal the battle is on.
bool stderrIsTheTerminal() {
  struct stat err {
  }, out{};
  return isatty(STDERR_FILENO) && fstat(STDERR_FILENO, &err) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
         err.st_rdev == out.st_rdev;
}

// Blanks the "*Break*" the line entry wrote at the start of the line above
// the cursor.
void eraseBreakLine(Screen& screen) {
  constexpr std::string_view kBreak = "*Break*";
  const int row = screen.row() - 1, column = screen.column();
  if (column != 1 || row < 1 || !screen.rowText(row).starts_with(kBreak)) return;
  screen.setCursor(row, 1);
  for (size_t i = 0; i < kBreak.size(); ++i) screen.put(' ');
  screen.setCursor(row + 1, column);
}

Leaving closedBy(const TerminalClosed& closed) {
  if (closed.signal != 0) return Leaving{WayOut::Signal, std::nullopt, closed.signal};
  return Leaving{WayOut::TerminalGone, "tarnwick: the terminal went away"};
}

// How long a record command may take to finish after the battle before the
// user is told what the program waits for.
constexpr double kCommandNoticeSeconds = 0.5;

// The pieces of the run that its way out works with, as far as they have
// been made.
class ProgramWayOut : public WayOutActions {
 public:
  explicit ProgramWayOut(const Options& options) : options_(options) {}

  void terminal(CursesTerminal* curses) { curses_ = curses; }
  void battle(Console* console, JournalSetUp* journal, PrinterDevice* device, PrinterDevice* record,
              CommandPrinterDevice* command) {
    console_ = console;
    journal_ = journal;
    device_ = device;
    record_ = record;
    command_ = command;
  }

  void lastScreen(WayOutSteps::LastScreen screen, const std::optional<std::string>& message) override {
    if (console_ == nullptr || screen == WayOutSteps::LastScreen::AsItIs) return;
    switch (screen) {
      case WayOutSteps::LastScreen::EndLine: console_->endLine(); break;
      case WayOutSteps::LastScreen::ShowFault:
        console_->endLine();
        if (message) console_->writeText(*message);
        console_->endLine();
        console_->show();
        break;
      case WayOutSteps::LastScreen::ShowBreak:
        // The line entry wrote "*Break*". A terminal that keeps the battle's
        // screen when the program leaves it (GNU screen without altscreen)
        // would show it twice, there and from stderr: when stderr is this
        // terminal, it alone says it.
        if (stderrIsTheTerminal()) eraseBreakLine(console_->screen());
        console_->show();
        break;
      case WayOutSteps::LastScreen::AsItIs: break;
    }
    console_->speaker().silence();
  }
  void restoreTerminal() override {
    if (curses_ != nullptr) curses_->restore();
  }
  void tell(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }
  void tellPrinterHint() override {
    if (journal_ != nullptr) std::fputs(printerFaultHint(*journal_, journalFolder(std::nullopt)).c_str(), stderr);
  }
  Closing closeDestination() override {
    if (record_ == nullptr) return {};
    // No terminal takes keys any more; Ctrl-C is a signal again.
    device_->setWaitCompanion(nullptr);
    if (command_ != nullptr) {
      std::string notice = journaled() ? "tarnwick: Ctrl-C stops waiting; the battle can then be resumed"
                                       : "tarnwick: Ctrl-C stops waiting";
      command_->onLongClose(kCommandNoticeSeconds, [this, notice] {
        tell("tarnwick: waiting for the record command to finish");
        tell(notice);
      });
    }
    std::optional<SignalCatcher> signals;
    try {
      signals.emplace(SignalCatcher::Share::Ends);
    } catch (const std::runtime_error&) {
      // No pipe to spare: a signal then ends the program by itself.
    }
    try {
      record_->close();
    } catch (const Fault& f) {
      return Closing{f.line(), 0};
    } catch (const TerminalClosed& closed) {
      // The terminal echoed the Ctrl-C where the caret stood: what is said
      // next begins a line of its own.
      if (closed.signal == SIGINT && stderrIsTheTerminal()) std::fputc('\n', stderr);
      return Closing{std::nullopt, closed.signal};
    }
    return {};
  }
  bool journaled() const override { return journal_ != nullptr && journal_->writer && !journal_->writer->failed(); }
  void finishJournal() override {
    if (journal_ != nullptr) tarnwick::finishJournal(*journal_);
  }
  void tidyJournals() override {
    if (journal_ != nullptr) tarnwick::tidyJournals(options_, *journal_);
  }
  void reportJournal() override {
    if (journal_ != nullptr) tarnwick::reportJournal(*journal_);
  }

 private:
  const Options& options_;
  CursesTerminal* curses_ = nullptr;
  Console* console_ = nullptr;
  JournalSetUp* journal_ = nullptr;
  PrinterDevice* device_ = nullptr;
  PrinterDevice* record_ = nullptr;
  CommandPrinterDevice* command_ = nullptr;
};

// The end of the run as leave() decided it.
int exitWith(const Exit& exit) {
  if (exit.signal != 0) endAsSignalled(exit.signal);
  // Without the destructors: they would close the record's destination,
  // waiting for a command that may never end. It sees the end of its input
  // as we exit.
  if (exit.atOnce) std::_Exit(exit.status);
  return exit.status;
}

std::unique_ptr<CursesTerminal> openTerminal(std::string& why) {
  try {
    return std::make_unique<CursesTerminal>();
  } catch (const std::runtime_error& e) {
    why = std::string("tarnwick: ") + e.what();
    return nullptr;
  }
}

// The way out for a destination of the record that cannot work.
std::optional<Leaving> refuseDestination(const Options& options, const Destination& destination) {
  std::optional<std::string> problem = destinationProblem(destination);
  if (!problem) return std::nullopt;
  if (options.resume && !options.printerGiven)
    *problem += "\ntarnwick: mend it, or resume with --printer PATH or --printer-command CMD to send it elsewhere";
  return Leaving{WayOut::Unusable, *problem};
}

// A normal start that finds an unfinished battle asks first whether to
// resume it: yes turns the run into its resume, no sets it aside. Nothing of
// this goes into a journal. How the run ends when it ends here.
std::optional<Leaving> offerUnfinishedBattle(Options& options, int width, std::unique_ptr<CursesTerminal>& curses,
                                             std::deque<std::string>& keysAfter, JournalSetUp& journal) {
  if (options.resume || options.noJournal || options.fixedTime || !isatty(STDIN_FILENO)) return std::nullopt;
  std::optional<ResumeOffer> offer = findResumeOffer(journalFolder(options.journalDir));
  if (!offer) return std::nullopt;
  std::string why;
  curses = openTerminal(why);
  if (!curses) return Leaving{WayOut::Unusable, why};
  SystemClock clock;
  OfferAnswer answer;
  try {
    OfferReply reply = askResumeOffer(*curses, clock, width, *offer);
    answer = reply.answer;
    keysAfter = std::move(reply.keysAfter);
  } catch (const TerminalClosed& closed) {
    return closedBy(closed);
  }
  switch (answer) {
    case OfferAnswer::Resume:
      // The journal offered, held since it was read.
      options.resume = true;
      options.resumeFile = offer->battle.journal.path;
      journal.offered = std::move(offer->battle.journal.contents);
      journal.offeredLock = std::move(offer->lock);
      return std::nullopt;
    case OfferAnswer::SetAside: setAsideOffered(*offer); return std::nullopt;
    case OfferAnswer::NewBattle: return std::nullopt;
    case OfferAnswer::Leave: return Leaving{WayOut::Left};
    case OfferAnswer::Quit: break;
  }
  return Leaving{WayOut::Declined, "*Break*"};
}

int run(Options options) {
  ProgramWayOut out(options);
  std::string why;
  int width = usableWidth(why);
  if (width == 0) return exitWith(leave(Leaving{WayOut::Unusable, why}, out));

  ignoreSignalsThatWouldKill();
  std::unique_ptr<CursesTerminal> curses;
  std::deque<std::string> keysAfterOffer;
  JournalSetUp journal;
  std::optional<Leaving> endedAtOffer = offerUnfinishedBattle(options, width, curses, keysAfterOffer, journal);
  out.terminal(curses.get());
  if (endedAtOffer) return exitWith(leave(*endedAtOffer, out));
  // A new battle's destination is checked before its journal is made, a
  // resumed one's once its journal has said where the record goes.
  std::optional<Leaving> badDestination = options.resume ? std::nullopt
                                                         : refuseDestination(options, destinationOf(options));
  if (badDestination) return exitWith(leave(*badDestination, out));
  if (!setUpJournal(options, width, journal)) return exitWith(leave(Leaving{WayOut::Refused, journal.refusal}, out));
  if (options.resume) badDestination = refuseDestination(options, journal.destination);
  if (badDestination) return exitWith(leave(*badDestination, out));

  SystemClock systemClock(journal.fixedTime);
  if (!curses) curses = openTerminal(why);
  if (!curses) return exitWith(leave(Leaving{WayOut::Unusable, why}, out));
  out.terminal(curses.get());
  std::unique_ptr<PrinterDevice> device;
  CommandPrinterDevice* command = nullptr;
  if (journal.destination.isCommand) {
    auto c = std::make_unique<CommandPrinterDevice>(journal.destination.target);
    command = c.get();
    device = std::move(c);
  } else {
    device = std::make_unique<FilePrinterDevice>(journal.destination.target);
  }
  device->setWaitCompanion(curses.get());
  // A resumed battle is first replayed from its journal, unseen.
  std::vector<std::string> keys;
  std::vector<TimeOfDay> times;
  if (journal.resumed) {
    keys = std::move(journal.resumed->keys);
    times = std::move(journal.resumed->times);
  }
  JournalWriter* writer = journal.writer.get();
  // What the record's destinations took, fact by fact as the replay reaches
  // them; the battle names its record lines for a withdrawal.
  std::vector<DeliveryEvent> delivery;
  if (journal.resumed) delivery = std::move(journal.resumed->deliveries);
  JournaledPrinterDevice record(*device, writer, std::move(delivery), !keys.empty(), recordLineName);
  std::unique_ptr<PrinterDevice> oldDestination;
  if (journal.leaving) {
    // Only read, and cut back when it is still as this battle left it.
    if (journal.leaving->isCommand)
      oldDestination = std::make_unique<CommandPrinterDevice>(journal.leaving->target);
    else
      oldDestination = std::make_unique<FilePrinterDevice>(journal.leaving->target);
    record.takeOverFrom(*oldDestination, journal.destination.isCommand, journal.destination.target);
  }
  JournaledClock clock(systemClock, writer, std::move(times));
  EarlyKeys early(*curses, std::move(keysAfterOffer));
  JournaledTerminal terminal(early, writer, std::move(keys), &record);
  early.logEarlyKeys();
  UndoableTerminal undoable(terminal, &record);
  std::vector<std::string> campaignFacts;
  if (journal.resumed) campaignFacts = std::move(journal.resumed->campaign);
  CampaignSetUp campaign = setUpCampaign(options, writer, campaignFacts, journal.width, undoable, terminal, clock);

  UndoableBattle battle(undoable, clock, record, journal.width);
  battle.setCampaign(campaign.keeper.get(), campaign.recall.get());
  Console& console = battle.console();
  ComputedArithmetic arithmetic(availableProcessors());
  OutlookSession outlook(console, arithmetic);
  battle.setOutlook(&outlook);

  out.battle(&console, &journal, device.get(), &record, command);

  Leaving leaving{WayOut::Finished};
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
  } catch (const Fault& f) {
    leaving = Leaving{isPrinterFault(f.kind()) ? WayOut::PrinterFault : WayOut::Fault, f.line()};
  } catch (const BreakRequest&) {
    leaving = Leaving{WayOut::Break, "*Break*"};
  } catch (const TerminalClosed& closed) {
    leaving = closedBy(closed);
  } catch (const std::exception& e) {
    leaving = Leaving{WayOut::InternalError, std::string("tarnwick: internal error: ") + e.what()};
  } catch (...) {
    leaving = Leaving{WayOut::InternalError, "tarnwick: internal error"};
  }
  // What a resume's replay took back or ended is put right in the file.
  if (campaign.keeper) campaign.keeper->settle();
  const Exit exit = leave(leaving, out);
  reportCampaign(campaign);
  return exitWith(exit);
}

// --watch: the terminal must be one the battle's screen fits on, as for a battle.
int watch(const Options& options) {
  std::string why;
  const int width = usableWidth(why);
  if (width == 0) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 2;
  }
  const std::optional<std::string> folder = journalFolder(options.journalDir);
  if (!folder && !options.watchFile) {
    std::fprintf(stderr, "%s\n", kNoJournalFolder);
    return 1;
  }
  return runWatch(options.watchFile, folder.value_or(""), width, watchedProgram());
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
    case ParsedCommandLine::Action::Usage: std::fputs(parsed.text.c_str(), stderr); return tarnwick::kUsageExitStatus;
    case ParsedCommandLine::Action::List:
      return tarnwick::listUnfinishedBattles(tarnwick::journalFolder(parsed.options.journalDir), parsed.tabs);
    case ParsedCommandLine::Action::Forces:
    case ParsedCommandLine::Action::Battles:
    case ParsedCommandLine::Action::Export: return tarnwick::showCampaign(parsed.action, parsed.options);
    case ParsedCommandLine::Action::ListFinished:
      return tarnwick::listFinishedBattles(tarnwick::journalFolder(parsed.options.journalDir));
    case ParsedCommandLine::Action::Watch: return tarnwick::watch(parsed.options);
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
