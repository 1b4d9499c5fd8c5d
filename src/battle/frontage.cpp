#include "battle/frontage.h"

#include "battle/battle.h"
#include "battle/unit_letters.h"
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

void setBaseSize(SideRecord& side) {
  const std::string formation = side.unitCode.substr(0, 2);
  if (formation == "CC") side.baseSize = 20;
  if (formation == "CO") side.baseSize = 30;
  if (formation == "IC") side.baseSize = 15;
  if (formation == "IO") side.baseSize = 30;
  if (hasLetter(side.unitCode, 1, 'W')) side.baseSize = 40;
}

// The wider side w engages only the share of its column facing the
// narrower side n, which fights whole at the full rate.
void engage(BattleState& s, int w, int n) {
  SideRecord& wide = s.side(w);
  SideRecord& narrow = s.side(n);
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

void computeFrontage(Battle& b) {
  BattleState& s = b.state;
  Console& console = b.console;

  s.subMeleeCount = add(s.subMeleeCount, 1.0f);
  console.writeText("Close combat simulation, sub-melee");
  console.writeNumber(s.subMeleeCount);
  console.writeText(".");
  console.endLine();
  console.endLine();
  console.endLine();

  s.closeExchange = true;
  s.distantExchange = false;

  for (s.unitIndex = 1; s.unitIndex <= 2; ++s.unitIndex) {
    SideRecord& unit = s.side(s.unitIndex);
    setBaseSize(unit);
    unit.columnSize = divide(mul(unit.baseSize, unit.strength), 10.0f);
    writeUnitHeading(console, s.unitIndex);
    console.writeText("Base size");
    console.writeNumber(unit.baseSize);
    console.writeText(", column size");
    console.writeNumber(unit.columnSize);
    console.writeText(".");
    console.endLine();
  }

  // Equal columns count side 2 as the wider.
  if (s.side(1).columnSize > s.side(2).columnSize)
    engage(s, 1, 2);
  else
    engage(s, 2, 1);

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
