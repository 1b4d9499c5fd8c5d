#include "battle/frontage.h"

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

}  // namespace tarnwick
