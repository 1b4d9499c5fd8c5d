// The referee's battle as a watcher plays it: the program's own battle,
// undo and outlook and all, on the keys and clock readings of a followed
// journal, at the watcher's width. The journal's keys are replayed for good
// (they never go live), so nothing is drawn, sounded or waited for but what
// the watch shows itself; the outlook only follows its keys, and the record
// goes nowhere.
#pragma once

#include <memory>
#include <string>

#include "campaign/force_recall.h"
#include "outlook/outlook_session.h"
#include "printer/printer_device.h"
#include "program/undoable_battle.h"
#include "replay/journaled_clock.h"
#include "replay/journaled_printer.h"
#include "replay/journaled_terminal.h"
#include "replay/undoable_terminal.h"
#include "terminal/terminal_backend.h"
#include "watch/followed_battle.h"
#include "watch/journal_feed.h"

namespace tarnwick {

class WatchedBattle : public FollowedBattle {
 public:
  WatchedBattle(JournalFeed& feed, int width);
  WatchedBattle(const WatchedBattle&) = delete;
  WatchedBattle& operator=(const WatchedBattle&) = delete;

  // A fault of the arithmetic ends it as it ended the referee's, its line
  // on the screen.
  End play() override;
  const Screen& screen() override { return battle_.console().screen(); }
  std::string sides() override;
  const BattleState& state() const { return battle_.state(); }

 private:
  class Nowhere : public TerminalBackend, public PrinterDevice {
   public:
    void show(const Screen&, Caret) override {}
    std::string pollKey() override { return ""; }
    std::string waitKey() override { return ""; }
    void pause(double) override {}
    void bell() override {}
    void send(char) override {}
  };

  Nowhere nowhere_;
  JournaledPrinterDevice record_;
  JournaledClock clock_;
  JournaledTerminal terminal_;
  UndoableTerminal undoable_;
  // What a recall at a side's name gave, from the journal alone.
  ForceRecall recall_;
  UndoableBattle battle_;
  ComputedArithmetic arithmetic_;
  OutlookSession outlook_;
};

// The watch's view of the program: its battle, and how a journal's battle is described.
WatchedProgram watchedProgram();

}  // namespace tarnwick
