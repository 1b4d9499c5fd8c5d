#include "battle/summary.h"

#include <cmath>

#include "battle/battle.h"
#include "battle/battle_record.h"
#include "battle/exchange_state.h"
#include "numbers/real_arithmetic.h"

namespace tarnwick {

namespace {

// The table under the heading. On an 80-column screen a row holds the
// label and side 1's value from column 1, the same for side 2 from column
// 40. A 40-column screen cannot hold the two side by side: its rows are
// kept until the last, then written one block a side, under the side's
// name, every line within 40 columns.
class SummaryTable {
 public:
  static constexpr int kRows = 4;

  explicit SummaryTable(Console& console) : console_(console), wide_(console.screen().width() >= 80) {
    if (!wide_) return;
    console.endLine();
    console.endLine();
    console.writeText("Side one");
    console.tabTo(40);
    console.writeText("Side two");
    console.endLine();
    console.writeText("--------");
    console.tabTo(40);
    console.writeText("--------");
    console.endLine();
    console.endLine();
  }

  void row(const char* label, float side1, float side2) {
    if (wide_) {
      console_.writeText(label);
      console_.writeNumber(side1);
      console_.tabTo(40);
      console_.writeText(label);
      console_.writeNumber(side2);
      console_.endLine();
      return;
    }
    rows_[kept_++] = {label, side1, side2};
    if (kept_ < kRows) return;
    writeSide("Side one", &Row::side1);
    writeSide("Side two", &Row::side2);
  }

 private:
  struct Row {
    const char* label;
    float side1, side2;
  };

  void writeSide(const char* name, float Row::*value) {
    console_.endLine();
    console_.writeLine(name);
    console_.writeLine("--------");
    for (const Row& r : rows_) {
      console_.writeText(r.label);
      console_.writeNumber(r.*value);
      console_.endLine();
    }
  }

  Console& console_;
  bool wide_;
  Row rows_[kRows] = {};
  int kept_ = 0;
};

// Casualties never below 0 nor above the side's own engaged troops; a
// fraction of a casualty still counts as one. The final clamp keeps a
// negative `fighting` (a negative size typed at set-up) from turning the
// losses negative, which would make the side grow.
float boundCasualties(float casualties, float fighting) {
  if (casualties > 0 && casualties < 1) {
    casualties = 1;
  } else if (casualties < 0) {
    casualties = 0;
  }
  if (casualties > fighting) casualties = fighting;
  if (casualties < 0) casualties = 0;
  return casualties;
}

}  // namespace

float lossesFrom(float opponentFighting, float opponentPercent) {
  // The product first, then / 100.
  return divide(mul(opponentFighting, opponentPercent), 100);
}

SideLosses takeLosses(float strength, float fighting, float losses) {
  const float bounded = boundCasualties(losses, fighting);
  // The unrounded losses come off before rounding, so the remaining strength
  // can be one less than shown strength minus shown casualties.
  const float remaining = sub(strength, bounded);
  // Both are in range already, and rounding a value in range down gives a
  // whole number in range, never -0: nothing left to check.
  return {floorReal(bounded), floorReal(remaining)};
}

void settleCasualties(ExchangeWork& w) {
  SideWork& one = w.side(1);
  SideWork& two = w.side(2);
  // Each side's losses are caused by its opponent.
  const float losses1 = lossesFrom(two.fighting, two.attackPercent);
  const float losses2 = lossesFrom(one.fighting, one.attackPercent);
  const SideLosses settled1 = takeLosses(one.strength, one.fighting, losses1);
  const SideLosses settled2 = takeLosses(two.strength, two.fighting, losses2);
  one.casualties = settled1.casualties;
  one.strength = settled1.remaining;
  two.casualties = settled2.casualties;
  two.strength = settled2.remaining;
}

void showSummary(Battle& b) {
  BattleState& st = b.state;
  Console& console = b.console;
  SideRecord& one = st.side(1);
  SideRecord& two = st.side(2);

  console.clearScreen();
  console.beep();
  st.exchangeCount = add(st.exchangeCount, 1);

  console.writeText("Summary of Melee");
  console.writeNumber(st.exchangeCount);
  console.endLine();
  SummaryTable table(console);

  // Strength and percent are shown as the exchange left them.
  table.row("Strength:", one.strength, two.strength);
  one.logStrength = one.strength;
  two.logStrength = two.strength;
  table.row("Percent:", one.attackPercent, two.attackPercent);
  one.logPercent = one.attackPercent;
  two.logPercent = two.attackPercent;

  ExchangeWork w = workOf(st);
  settleCasualties(w);
  storeWork(w, st);
  st.sideIndex = 3;  // as the loops over the sides leave it

  table.row("Casualties:", one.casualties, two.casualties);
  one.logCasualties = one.casualties;
  two.logCasualties = two.casualties;
  table.row("Remaining:", one.strength, two.strength);
  one.logRemaining = one.strength;
  two.logRemaining = two.strength;

  if (st.printRecord) printExchangeRecord(b);
}

}  // namespace tarnwick
