// The ways out of the program: what each does, and that all of them do it
// in the one safe order (the terminal back before anything on stderr, the
// journal finished only once the record's destination is closed).
#include "program/way_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ostream>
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

  // The enum's value indexes the names, so their order has to follow that of LastScreen. The fault
  // line is kept for ShowFault alone, as "fault on screen: " and the line.
  void lastScreen(WayOutSteps::LastScreen screen, const std::string& faultLine) override {
    const char* names[] = {"screen as it is", "end line", "fault on screen", "break on screen"};
    std::string step = names[static_cast<int>(screen)];
    if (screen == WayOutSteps::LastScreen::ShowFault) step += ": " + faultLine;
    steps.push_back(step);
  }
  void restoreTerminal() override { steps.push_back("restore"); }
  void tell(const std::string& line) override { steps.push_back("tell: " + line); }
  void tellPrinterHint() override { steps.push_back("tell: hint"); }
  // The step is written down before the result is returned, so whatever leave() does on learning
  // of a fault or a signal comes after "close" in the list.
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

// One way out and what leave() must make of it when the destination closes without trouble.
struct WayCase {
  const char* name;
  Leaving leaving;
  int status;
  bool closes;    // the destination is closed, waiting for a command
  bool finishes;  // the journal is marked finished
  bool tidies;
  bool reports;
  bool atOnce;
  // 0 where the exit names no signal, even if the status looks like one: Break has status 130 and
  // signal 0.
  int signal;
};

// Found by GoogleTest through the argument's namespace, so it must stay beside WayCase; without it
// a failure would show the row as raw bytes.
void PrintTo(const WayCase& c, std::ostream* os) { *os << c.name; }

// A signal's status is 128 plus its number: SIGTERM is 15, giving 143, and SIGQUIT is 3, giving
// 131. InternalError closes the destination yet leaves the journal unfinished.
const WayCase kWays[] = {
    {"Finished", {WayOut::Finished, ""}, 0, true, true, true, true, false, 0},
    {"Fault", {WayOut::Fault, "Overflow at address 1234:0042"}, 1, true, true, false, true, false, 0},
    {"PrinterFault",
     {WayOut::PrinterFault, "Device Timeout at address 1234:0042"},
     1,
     false,
     false,
     false,
     true,
     true,
     0},
    {"Break", {WayOut::Break, "*Break*"}, 130, true, true, false, true, false, 0},
    {"Sigterm", {WayOut::Signal, "", SIGTERM}, 143, false, false, false, false, true, SIGTERM},
    {"Sigquit", {WayOut::Signal, "", SIGQUIT}, 131, false, false, false, false, true, SIGQUIT},
    {"TerminalGone",
     {WayOut::TerminalGone, "tarnwick: the terminal went away"},
     1,
     false,
     false,
     false,
     false,
     true,
     0},
    {"InternalError", {WayOut::InternalError, "tarnwick: internal error"}, 70, true, false, false, false, false, 0},
    {"Declined", {WayOut::Declined, "*Break*"}, 130, false, false, false, false, false, 0},
    {"Left", {WayOut::Left, ""}, 0, false, false, false, false, false, 0},
    {"Refused", {WayOut::Refused, "tarnwick: j: not resumed"}, 1, false, false, false, false, false, 0},
    {"Unusable",
     {WayOut::Unusable, "tarnwick: the terminal is 30x20"},
     kUsageExitStatus,
     false,
     false,
     false,
     false,
     false,
     0},
};

class WaysOutOfMain : public ::testing::TestWithParam<WayCase> {};

TEST_P(WaysOutOfMain, DoWhatTheirWayAsksInTheOneOrder) {
  const WayCase& c = GetParam();
  Recorder r;
  Exit exit = leave(c.leaving, r);
  EXPECT_EQ(exit.status, c.status);
  EXPECT_EQ(exit.atOnce, c.atOnce);
  EXPECT_EQ(exit.signal, c.signal);
  EXPECT_EQ(r.took("close"), c.closes);
  EXPECT_EQ(r.took("finish"), c.finishes);
  EXPECT_EQ(r.took("tidy"), c.tidies);
  EXPECT_EQ(r.took("report"), c.reports);

  // The screen's last state, then the terminal back, before any word on stderr.
  ASSERT_GE(r.steps.size(), 2u);
  // Index 0 is the last screen and 1 the restore, so the loop below accepts a told line from index
  // 2 on.
  EXPECT_EQ(r.steps[1], "restore");
  for (size_t i = 0; i < r.steps.size(); ++i)
    if (r.steps[i].starts_with("tell: ")) {
      EXPECT_GT(i, 1u) << r.steps[i];
    }
  if (!c.leaving.message.empty()) {
    EXPECT_TRUE(r.took("tell: " + c.leaving.message));
  }
  // A printer fault's line is shown on the battle screen as well.
  if (c.leaving.way == WayOut::Fault || c.leaving.way == WayOut::PrinterFault) {
    EXPECT_EQ(r.steps[0], "fault on screen: " + c.leaving.message);
  }
  // Compared as equal, so the hint is required for a printer fault and forbidden for the other
  // ways.
  EXPECT_EQ(r.took("tell: hint"), c.leaving.way == WayOut::PrinterFault);
  // Finished only once the destination has everything, and tidied after.
  if (c.finishes) {
    EXPECT_LT(r.at("close"), r.at("finish"));
  }
  if (c.tidies) {
    EXPECT_LT(r.at("finish"), r.at("tidy"));
  }
}

INSTANTIATE_TEST_SUITE_P(Program, WaysOutOfMain, ::testing::ValuesIn(kWays));

// A plain TEST can share the fixture's name because the parameterized suite runs under the prefix
// "Program/".
TEST(WaysOutOfMain, AWaitForTheRecordCommandStoppedBySignalLeavesTheBattleResumable) {
  // The three ways that finish the journal when the close succeeds.
  for (WayOut way : {WayOut::Finished, WayOut::Break, WayOut::Fault}) {
    SCOPED_TRACE(static_cast<int>(way));
    Recorder r;
    r.closing.stoppedBy = SIGINT;
    Exit exit = leave(Leaving{way, way == WayOut::Finished ? "" : "*Break*"}, r);
    // 128 plus SIGINT's 2, in place of the 0 of Finished and the 1 of Fault. Break gives 130
    // anyway, so there the signal and atOnce tell the difference.
    EXPECT_EQ(exit.status, 130);
    EXPECT_EQ(exit.signal, SIGINT);
    EXPECT_TRUE(exit.atOnce) << "the destructors would wait for the command again";
    EXPECT_FALSE(r.took("finish"));
    EXPECT_FALSE(r.took("tidy"));
    EXPECT_EQ(r.steps.back(), "tell: tarnwick: stopped waiting for the record command; the battle can be resumed");
  }
  // With no journal there is nothing to resume, so the line ends without that promise; SIGTERM
  // gives 128 + 15 = 143.
  Recorder unjournaled;
  unjournaled.hasJournal = false;
  unjournaled.closing.stoppedBy = SIGTERM;
  EXPECT_EQ(leave(Leaving{WayOut::Finished, ""}, unjournaled).status, 143);
  EXPECT_EQ(unjournaled.steps.back(), "tell: tarnwick: stopped waiting for the record command");
}

TEST(WaysOutOfMain, AFaultInClosingTheDestinationTurnsACleanEndIntoAFailedOne) {
  Recorder r;
  r.closing.faultLine = "Device Fault at address 1234:0042";
  Exit exit = leave(Leaving{WayOut::Finished, ""}, r);
  EXPECT_EQ(exit.status, 1);
  // The fault is known only once the close has been tried, so its line follows "close".
  EXPECT_LT(r.at("close"), r.at("tell: Device Fault at address 1234:0042"));
  EXPECT_TRUE(r.took("finish")) << "the battle did end: a resume would only end it again";

  Recorder broken;
  broken.closing.faultLine = "Device Fault at address 1234:0042";
  // Only a status of 0 gives way to 1 here: Break keeps its 130.
  EXPECT_EQ(leave(Leaving{WayOut::Break, "*Break*"}, broken).status, 130) << "the way's own status stands";
}

}  // namespace
}  // namespace tarnwick
