/*
 * Works out a distant exchange on one ExchangeWork: everyone is engaged, the attacker's percent is
 * built up from the answers and the target's letters, then one draw shifts it. The draw finds its
 * side through the attacker that the percent step stored.
 */
#include "battle/distant_attack.h"

#include "numbers/real_arithmetic.h"

namespace tarnwick {

namespace {

// amount: a whole number, as every bonus is.
void addToPercent(ExchangeWork& w, float amount) {
  float& percent = w.side(w.attacker).attackPercent;
  percent = addWhole(percent, amount);
}

}  // namespace

void engageAllTroops(ExchangeWork& w) {
  w.side(1).fighting = w.side(1).strength;
  w.side(2).fighting = w.side(2).strength;
  w.subMeleeCount = 0;
  w.closeExchange = false;
  w.distantExchange = true;
}

// Adds to the percent already there, so each run needs a fresh base. From 10, effective range
// against ICSM gives 10 + 10 + 10 - 5 - 5 = 20, and a favoured weapon makes it 25.
std::optional<Question> distantPercent(ExchangeWork& w, const DistantAnswers& answers) {
  if (answers.attacker != 1 && answers.attacker != 2) return Question::Attacker;
  w.attacker = static_cast<int16_t>(answers.attacker);
  w.side(opponentOf(w.attacker)).attackPercent = 0;

  if (answers.range == Range::Unanswered) return Question::Range;
  addToPercent(w, answers.range == Range::Effective ? 10.0f : -5.0f);

  w.defenderSide = static_cast<float>(opponentOf(w.attacker));
  const SideWork& target = w.side(static_cast<int>(w.defenderSide));
  // Only the order letter is taken in either case.
  if (target.has(2, 'C') || target.has(2, 'c')) addToPercent(w, 10);
  if (target.has(2, 'O') || target.has(2, 'o')) addToPercent(w, -5);
  if (target.has(4, 'U')) addToPercent(w, 5);
  if (target.has(4, 'M')) addToPercent(w, -5);
  if (target.has(4, 'P')) addToPercent(w, -10);
  if (target.has(3, 'S')) addToPercent(w, -5);

  if (answers.favouredWeapon == YesNo::Unanswered) return Question::FavouredWeapon;
  if (answers.favouredWeapon == YesNo::Yes) addToPercent(w, 5);
  return std::nullopt;
}

// Needs defenderSide, which distantPercent sets only once the range is answered.
bool targetUnshielded(const ExchangeWork& w) { return w.side(static_cast<int>(w.defenderSide)).has(3, 'N'); }

// Shifts the percent by 10 - 20r: from 25, a draw of 0.25 gives 30 and one of 0.5 leaves 25.
void distantChance(ExchangeWork& w, float r) {
  float& percent = w.side(w.attacker).attackPercent;
  percent = add(sub(percent, mul(r, 20.0f)), 10.0f);
}

}  // namespace tarnwick
