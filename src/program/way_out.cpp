#include "program/way_out.h"

#include "program/options.h"

namespace tarnwick {

namespace {

using Screen = WayOutSteps::LastScreen;
using Destination = WayOutSteps::Destination;

// One row a way out, in the order of WayOut.
constexpr WayOutSteps kSteps[] = {
    // screen            hint   destination               finish tidy   report status
    {Screen::EndLine, false, Destination::Close, true, true, true, 0},  // Finished
    // A fault of the arithmetic would only come again on a resume.
    {Screen::ShowFault, false, Destination::Close, true, false, true, kFailureStatus},  // Fault
    // Nothing more goes to a printer that failed: its command, if any, sees
    // the end of its input when we exit. The battle waits to be resumed.
    {Screen::ShowFault, true, Destination::LeaveAsItIs, false, false, true, kFailureStatus},  // PrinterFault
    // Asked to stop: replaying it would only stop again.
    {Screen::ShowBreak, false, Destination::Close, true, false, true, kBreakStatus},  // Break
    // Asked to go, or left without a terminal: no waiting on a record
    // command that may never end; the battle stays resumable.
    {Screen::AsItIs, false, Destination::LeaveAsItIs, false, false, false, kBySignal},       // Signal
    {Screen::AsItIs, false, Destination::LeaveAsItIs, false, false, false, kFailureStatus},  // TerminalGone
    {Screen::AsItIs, false, Destination::Close, false, false, false, kSoftwareErrorStatus},  // InternalError
    // Before any battle: nothing to close, finish or report.
    {Screen::AsItIs, false, Destination::Untouched, false, false, false, kBreakStatus},      // Declined
    {Screen::AsItIs, false, Destination::Untouched, false, false, false, 0},                 // Left
    {Screen::AsItIs, false, Destination::Untouched, false, false, false, kFailureStatus},    // Refused
    {Screen::AsItIs, false, Destination::Untouched, false, false, false, kUsageExitStatus},  // Unusable
};
static_assert(sizeof kSteps / sizeof kSteps[0] == static_cast<int>(WayOut::Unusable) + 1, "a row for every way out");

}  // namespace

const WayOutSteps& stepsFor(WayOut way) { return kSteps[static_cast<int>(way)]; }

Exit leave(const Leaving& leaving, WayOutActions& actions) {
  const WayOutSteps& steps = stepsFor(leaving.way);
  actions.lastScreen(steps.screen, leaving.message);
  actions.restoreTerminal();
  if (leaving.message) actions.tell(*leaving.message);
  if (steps.printerHint) actions.tellPrinterHint();

  Exit exit;
  exit.status = steps.status == kBySignal ? 128 + leaving.signal : steps.status;
  if (leaving.way == WayOut::Signal) exit.signal = leaving.signal;
  exit.atOnce = steps.destination == Destination::LeaveAsItIs;
  if (steps.destination == Destination::Close) {
    WayOutActions::Closing closing = actions.closeDestination();
    if (closing.stoppedBy != 0) {
      // The end was not seen through: the journal stays unfinished.
      actions.tell(actions.journaled() ? "tarnwick: stopped waiting for the record command; the battle can be resumed"
                                       : "tarnwick: stopped waiting for the record command");
      return Exit{128 + closing.stoppedBy, true, closing.stoppedBy};
    }
    if (closing.faultLine) {
      actions.tell(*closing.faultLine);
      if (exit.status == 0) exit.status = kFailureStatus;
    }
  }
  if (steps.finishJournal) actions.finishJournal();
  if (steps.tidyJournals) actions.tidyJournals();
  if (steps.reportJournal) actions.reportJournal();
  return exit;
}

}  // namespace tarnwick
