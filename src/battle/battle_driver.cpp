#include "battle/battle_driver.h"

#include "battle/battle.h"
#include "battle/battle_record.h"
#include "battle/defeat.h"
#include "battle/exchange_history.h"
#include "battle/force_setup.h"
#include "battle/live_exchange.h"

namespace tarnwick {

namespace {

void showTitle(Console& con) {
  con.moveCursor(10, 20);
  con.writeLine("Tarnwick");
  con.moveCursor(12, 16);
  con.writeLine("  For Varnholt Campaigns");
  // The lower credit line is written first, so that the title leaves the
  // cursor on row 22, below the upper one, rather than on row 24.
  con.moveCursor(23, 13);
  con.writeLine("Strike any key to begin");
  con.moveCursor(21, 13);
  con.writeLine("Mass battles for referees");
}

// Reads keys until one of the two letters (either case) comes; true for the first.
bool askLetters(Battle& b, QuestionPlace where, char yes, char no) {
  return isLetter(ask(b, where, [&](const std::string& key) { return isLetter(key, yes) || isLetter(key, no); }), yes);
}

void writeTwoEmptyLinesThen(Console& con, const char* line) {
  con.endLine();
  con.endLine();
  con.writeLine(line);
}

// One exchange, from its question to the summary. Returns true when the
// battle ended in a defeat (and the state is already cleared).
bool fightExchange(Battle& b) {
  BattleState& s = b.state;
  writeTwoEmptyLinesThen(b.console, "Is the attack D)istant or C)lose?");
  const bool distant = askLetters(b, QuestionPlace::ExchangeKind, 'D', 'C');
  if (b.history) b.history->begin(s, distant ? ExchangeKind::Distant : ExchangeKind::Close);
  s.attackKind = distant ? 10 : 100;
  b.console.clearScreen();
  for (s.sideIndex = 1; s.sideIndex <= 2; ++s.sideIndex) s.side(s.sideIndex).attackPercent = s.attackKind;
  if (s.attackKind == 10) distantAttack(b);
  if (s.attackKind == 100) subMelee(b);
  writeTwoEmptyLinesThen(b.console, "Strike any key for results...");
  if (b.history) b.history->resultsDue();
  ask(b, QuestionPlace::Results, anyKey);
  showSummary(b);
  if (b.history) b.history->fought(s);
  const bool defeated = checkDefeat(b);
  if (defeated && b.history) b.history->clear();
  return defeated;
}

}  // namespace

void startBattle(Battle& b, Entry entry) {
  BattleState& s = b.state;
  Console& con = b.console;
  for (;; entry = Entry::Title) {  // one pass per battle; a defeat begins the next
    if (entry == Entry::Title) {
      if (b.history) b.history->clear();
      con.clearScreen();
      b.random.seedFromClock(b.clock);
      showTitle(con);
      askLeavingLastKey(b, QuestionPlace::BeforeBattle, anyKey);  // it answers nothing, but can be taken back

      con.clearScreen();
      con.beep();
      con.writeLine("Do you want a printed record?");
      s.printRecord = askLetters(b, QuestionPlace::BeforeBattle, 'Y', 'N');

      for (s.sideIndex = 1; s.sideIndex <= 2; ++s.sideIndex) setUpForce(b, s.sideIndex);
      if (s.printRecord) printRecordHeading(b);
    }

    for (;;) {
      // Everything the rest of the flow needs is in the state (and the
      // history) here.
      con.entryPoint();
      if (fightExchange(b)) break;
      writeTwoEmptyLinesThen(con, "Strike [E] to end, any other to continue.");
      const std::string& key = ask(b, QuestionPlace::Continue, anyKey);
      con.clearScreen();
      if (key == "E" || key == "e") return;
    }
  }
}

}  // namespace tarnwick
