#include "battle/frontage.h"

#include "battle/battle.h"
#include "battle/exchange_state.h"
#include "numbers/real_arithmetic.h"

namespace tarnwick {

namespace {

// A side of strength 0 would divide by zero here; such a side simply
// engages nobody (and its opponent's base percent is 0) rather than ending
// the program. Overflow still ends it.
float shareOf(float numerator, float divisor) {
  if (divisor == 0.0f) return 0.0f;
  return divide(numerator, divisor);
}

void setBaseSize(SideWork& side) {
  if (side.has(1, 'C') && side.has(2, 'C')) side.baseSize = 20;
  if (side.has(1, 'C') && side.has(2, 'O')) side.baseSize = 30;
  if (side.has(1, 'I') && side.has(2, 'C')) side.baseSize = 15;
  if (side.has(1, 'I') && side.has(2, 'O')) side.baseSize = 30;
  if (side.has(1, 'W')) side.baseSize = 40;
}

// The wider side w engages only the share of its column facing the
// narrower side n, which fights whole at the full rate.
void engage(ExchangeWork& s, int w, int n) {
  SideWork& wide = s.side(w);
  SideWork& narrow = s.side(n);
  wide.fighting = shareOf(mul(narrow.columnSize, wide.strength), wide.columnSize);
  narrow.attackPercent = s.attackKind;
  narrow.fighting = narrow.strength;
  wide.attackPercent = shareOf(mul(wide.fighting, 100.0f), narrow.fighting);
}

// "Unit 1 ." on a line of its own: the heading of a side's working figures.
void writeUnitHeading(Console& console, int16_t unit) {
  console.writeText("Unit");
  console.writeInteger(unit);
  console.writeText(".");
  console.endLine();
}

}  // namespace

void countSubMelee(ExchangeWork& w) {
  w.subMeleeCount = add(w.subMeleeCount, 1.0f);
  w.closeExchange = true;
  w.distantExchange = false;
}

void setColumn(ExchangeWork& w, int unit) {
  SideWork& side = w.side(unit);
  setBaseSize(side);
  side.columnSize = divide(mul(side.baseSize, side.strength), 10.0f);
}

void engageColumns(ExchangeWork& w) {
  // Equal columns count side 2 as the wider.
  if (w.side(1).columnSize > w.side(2).columnSize)
    engage(w, 1, 2);
  else
    engage(w, 2, 1);
}

void computeFrontage(Battle& b) {
  BattleState& s = b.state;
  Console& console = b.console;
  ExchangeWork w = workOf(s);

  countSubMelee(w);
  storeWork(w, s);
  console.writeText("Close combat simulation, sub-melee");
  console.writeNumber(s.subMeleeCount);
  console.writeText(".");
  console.endLine();
  console.endLine();
  console.endLine();

  for (s.unitIndex = 1; s.unitIndex <= 2; ++s.unitIndex) {
    setColumn(w, s.unitIndex);
    storeWork(w, s);
    const SideRecord& unit = s.side(s.unitIndex);
    writeUnitHeading(console, s.unitIndex);
    console.writeText("Base size");
    console.writeNumber(unit.baseSize);
    console.writeText(", column size");
    console.writeNumber(unit.columnSize);
    console.writeText(".");
    console.endLine();
  }

  engageColumns(w);
  storeWork(w, s);

  for (s.unitIndex = 1; s.unitIndex <= 2; ++s.unitIndex) {
    const SideRecord& unit = s.side(s.unitIndex);
    console.endLine();
    writeUnitHeading(console, s.unitIndex);
    console.writeText("Total");
    console.writeNumber(unit.strength);
    console.writeText(".");
    console.endLine();
    console.writeText("Fighting");
    console.writeNumber(unit.fighting);
    console.writeText(".");
    console.endLine();
    console.writeText("Base percent");
    console.writeNumber(unit.attackPercent);
    console.endLine();
  }
}

}  // namespace tarnwick
