#include "battle/summary.h"

#include <cmath>

#include "battle/battle.h"
#include "battle/battle_record.h"
#include "battle/exchange_state.h"
#include "numbers/real_arithmetic.h"

namespace tarnwick {

namespace {

// One table row: the label and side 1's value from column 1, the same for
// side 2 from column 40.
void writeRow(Console& console, const char* label, float side1, float side2) {
  console.writeText(label);
  console.writeNumber(side1);
  console.tabTo(40);
  console.writeText(label);
  console.writeNumber(side2);
  console.endLine();
}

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

  // Strength and percent are shown as the exchange left them.
  writeRow(console, "Strength:", one.strength, two.strength);
  one.logStrength = one.strength;
  two.logStrength = two.strength;
  writeRow(console, "Percent:", one.attackPercent, two.attackPercent);
  one.logPercent = one.attackPercent;
  two.logPercent = two.attackPercent;

  ExchangeWork w = workOf(st);
  settleCasualties(w);
  storeWork(w, st);
  st.sideIndex = 3;  // as the loops over the sides leave it

  writeRow(console, "Casualties:", one.casualties, two.casualties);
  one.logCasualties = one.casualties;
  two.logCasualties = two.casualties;
  writeRow(console, "Remaining:", one.strength, two.strength);
  one.logRemaining = one.strength;
  two.logRemaining = two.strength;

  if (st.printRecord) printExchangeRecord(b);
}

}  // namespace tarnwick
