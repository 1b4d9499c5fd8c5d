// The ways out of the program: what each does, and that all of them do it
// in the one safe order (the terminal back before anything on stderr, the
// journal finished only once the record's destination is closed).
#include "program/way_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "program/options.h"

namespace tarnwick {
namespace {

// Writes down each step as it is taken.
class Recorder : public WayOutActions {
 public:
  // What closeDestination() hands back. A test sets stoppedBy or faultLine here before it calls
  // leave(); left alone, it stands for a close that went through.
  Closing closing;
  // Set to false to act as a run without a journal, which changes the wording of the line told
  // when the wait is stopped.
  bool hasJournal = true;
  std::vector<std::string> steps;

  void lastScreen(WayOutSteps::LastScreen screen, const std::optional<std::string>& message) override {
    const char* names[] = {"screen as it is", "end line", "fault on screen", "break on screen"};
    std::string step = names[static_cast<int>(screen)];
    if (screen == WayOutSteps::LastScreen::ShowFault) step += ": " + message.value_or("(none)");
    steps.push_back(step);
  }
  void restoreTerminal() override { steps.push_back("restore"); }
  void tell(const std::string& line) override { steps.push_back("tell: " + line); }
  void tellPrinterHint() override { steps.push_back("tell: hint"); }
  Closing closeDestination() override {
    steps.push_back("close");
    return closing;
  }
  bool journaled() const override { return hasJournal; }
  void finishJournal() override { steps.push_back("finish"); }
  void tidyJournals() override { steps.push_back("tidy"); }
  void reportJournal() override { steps.push_back("report"); }

  bool took(const std::string& step) const { return std::find(steps.begin(), steps.end(), step) != steps.end(); }
  // A step not taken gives steps.size(), past the index of any step that was. An order check
  // therefore means something only where took() holds for the later step.
  long at(const std::string& step) const { return std::find(steps.begin(), steps.end(), step) - steps.begin(); }
};

using Screen = WayOutSteps::LastScreen;
using Destination = WayOutSteps::Destination;

constexpr WayOut kEveryWay[] = {WayOut::Finished, WayOut::Fault,        WayOut::PrinterFault,  WayOut::Break,
                                WayOut::Signal,   WayOut::TerminalGone, WayOut::InternalError, WayOut::Declined,
                                WayOut::Left,     WayOut::Refused,      WayOut::Unusable};
static_assert(std::size(kEveryWay) == static_cast<size_t>(WayOut::Unusable) + 1, "every way out, once");

// How a run ends each way, as main says it: a line for stderr but where
// there is nothing to say.
Leaving leavingBy(WayOut way) {
  switch (way) {
    case WayOut::Finished:
    case WayOut::Left: return Leaving{way};
    case WayOut::Signal: return Leaving{way, std::nullopt, SIGTERM};
    case WayOut::Fault: return Leaving{way, "Overflow at address 1234:0042"};
    case WayOut::PrinterFault: return Leaving{way, "Device Timeout at address 1234:0042"};
    case WayOut::Break:
    case WayOut::Declined: return Leaving{way, "*Break*"};
    default: return Leaving{way, "tarnwick: a reason"};
  }
}

bool isFault(WayOut way) { return way == WayOut::Fault || way == WayOut::PrinterFault; }
// The battle stays resumable: the user or the terminal ended it from
// outside, or a printer that can be mended stopped it.
bool endsResumable(WayOut way) {
  return way == WayOut::PrinterFault || way == WayOut::Signal || way == WayOut::TerminalGone;
}
// No battle exists yet: the program ends at the offer, or before it.
bool beforeAnyBattle(WayOut way) {
  return way == WayOut::Declined || way == WayOut::Left || way == WayOut::Refused || way == WayOut::Unusable;
}

// What the table must hold to, for every row: the rules, not the rows.
TEST(WaysOutOfMain, EveryRowKeepsTheRulesOfTheWayOut) {
  for (WayOut way : kEveryWay) {
    SCOPED_TRACE(static_cast<int>(way));
    const WayOutSteps& s = stepsFor(way);
    // A journal is finished only once the destination has everything, and
    // old journals are tidied only after a battle seen through to its end.
    if (s.finishJournal) {
      EXPECT_EQ(s.destination, Destination::Close);
    }
    if (s.tidyJournals) {
      EXPECT_TRUE(s.finishJournal);
      EXPECT_EQ(s.status, 0);
    }
    EXPECT_EQ(s.finishJournal, !endsResumable(way) && !beforeAnyBattle(way) && way != WayOut::InternalError);
    // No waiting on a record command that may never end when the user or
    // the terminal asked to go, or a printer failed.
    EXPECT_EQ(s.destination == Destination::LeaveAsItIs, endsResumable(way));
    EXPECT_EQ(s.destination == Destination::Untouched, beforeAnyBattle(way));
    if (beforeAnyBattle(way)) {
      EXPECT_FALSE(s.reportJournal || s.tidyJournals) << "there is no journal yet";
    }
    // A fault is shown on the battle screen too; a printer fault says where
    // the record was going, and how to resume.
    EXPECT_EQ(s.screen == Screen::ShowFault, isFault(way));
    EXPECT_EQ(s.printerHint, way == WayOut::PrinterFault);
    EXPECT_EQ(s.screen == Screen::EndLine, way == WayOut::Finished);
    EXPECT_EQ(s.screen == Screen::ShowBreak, way == WayOut::Break);
    // A journal kept through a battle has its trouble told.
    EXPECT_EQ(s.reportJournal, way == WayOut::Finished || way == WayOut::Break || isFault(way));
    // The statuses the manual lists: 0 only for a battle ended with E, or
    // left to the one running elsewhere; 128 + n only for signal n.
    EXPECT_EQ(s.status == 0, way == WayOut::Finished || way == WayOut::Left);
    EXPECT_EQ(s.status == kBySignal, way == WayOut::Signal);
    const int listed[] = {0, kFailureStatus, kUsageExitStatus, kSoftwareErrorStatus, kBreakStatus, kBySignal};
    EXPECT_NE(std::find(std::begin(listed), std::end(listed), s.status), std::end(listed)) << s.status;
    if (isFault(way) || way == WayOut::TerminalGone || way == WayOut::Refused) {
      EXPECT_EQ(s.status, kFailureStatus);
    }
  }
}

TEST(WaysOutOfMain, EveryWayTakesItsStepsInTheOneOrder) {
  for (WayOut way : kEveryWay) {
    SCOPED_TRACE(static_cast<int>(way));
    const WayOutSteps& s = stepsFor(way);
    const Leaving leaving = leavingBy(way);
    Recorder r;
    Exit exit = leave(leaving, r);
    EXPECT_EQ(exit.status, s.status == kBySignal ? 128 + SIGTERM : s.status);
    EXPECT_EQ(exit.signal, way == WayOut::Signal ? SIGTERM : 0);
    EXPECT_EQ(exit.atOnce, s.destination == Destination::LeaveAsItIs) << "only the destructors would close it";
    EXPECT_EQ(r.took("close"), s.destination == Destination::Close);
    EXPECT_EQ(r.took("finish"), s.finishJournal);
    EXPECT_EQ(r.took("tidy"), s.tidyJournals);
    EXPECT_EQ(r.took("report"), s.reportJournal);
    EXPECT_EQ(r.took("tell: hint"), s.printerHint);

    // The screen's last state, then the terminal back, before any word on stderr.
    ASSERT_GE(r.steps.size(), 2u);
    EXPECT_EQ(r.steps[1], "restore");
    for (size_t i = 0; i < r.steps.size(); ++i)
      if (r.steps[i].starts_with("tell: ")) {
        EXPECT_GT(i, 1u) << r.steps[i];
      }
    if (leaving.message) {
      EXPECT_EQ(r.steps[2], "tell: " + *leaving.message) << "the reason comes first";
    }
    if (s.screen == Screen::ShowFault) {
      EXPECT_EQ(r.steps[0], "fault on screen: " + leaving.message.value());
    }
    if (s.printerHint) {
      EXPECT_LT(r.at("tell: " + *leaving.message), r.at("tell: hint"));
    }
    // Finished only once the destination has everything, and tidied after.
    if (s.finishJournal) {
      EXPECT_LT(r.at("close"), r.at("finish"));
    }
    if (s.tidyJournals) {
      EXPECT_LT(r.at("finish"), r.at("tidy"));
    }
    if (s.reportJournal) {
      EXPECT_EQ(r.steps.back(), "report") << "the journal's trouble is the last word";
    }
  }
}

TEST(WaysOutOfMain, AWaitForTheRecordCommandStoppedBySignalLeavesTheBattleResumable) {
  for (WayOut way : {WayOut::Finished, WayOut::Break, WayOut::Fault}) {
    SCOPED_TRACE(static_cast<int>(way));
    Recorder r;
    r.closing.stoppedBy = SIGINT;
    Exit exit = leave(way == WayOut::Finished ? Leaving{way} : Leaving{way, "*Break*"}, r);
    EXPECT_EQ(exit.status, 130);
    EXPECT_EQ(exit.signal, SIGINT);
    EXPECT_TRUE(exit.atOnce) << "the destructors would wait for the command again";
    EXPECT_FALSE(r.took("finish"));
    EXPECT_FALSE(r.took("tidy"));
    EXPECT_EQ(r.steps.back(), "tell: tarnwick: stopped waiting for the record command; the battle can be resumed");
  }
  Recorder unjournaled;
  unjournaled.hasJournal = false;
  unjournaled.closing.stoppedBy = SIGTERM;
  EXPECT_EQ(leave(Leaving{WayOut::Finished}, unjournaled).status, 143);
  EXPECT_EQ(unjournaled.steps.back(), "tell: tarnwick: stopped waiting for the record command");
}

TEST(WaysOutOfMain, AFaultInClosingTheDestinationTurnsACleanEndIntoAFailedOne) {
  Recorder r;
  r.closing.faultLine = "Device Fault at address 1234:0042";
  Exit exit = leave(Leaving{WayOut::Finished}, r);
  EXPECT_EQ(exit.status, 1);
  EXPECT_LT(r.at("close"), r.at("tell: Device Fault at address 1234:0042"));
  EXPECT_TRUE(r.took("finish")) << "the battle did end: a resume would only end it again";

  Recorder broken;
  broken.closing.faultLine = "Device Fault at address 1234:0042";
  EXPECT_EQ(leave(Leaving{WayOut::Break, "*Break*"}, broken).status, 130) << "the way's own status stands";
}

}  // namespace
}  // namespace tarnwick
