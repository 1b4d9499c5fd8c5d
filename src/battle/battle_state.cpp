/*
 * Turns unit codes into letters and text, guards access to a side by its number and resets a
 * battle. The guarded accessors throw for a side other than 1 or 2 before an array is touched, so
 * unused slot 0 is not reached through them.
 */
#include "battle/battle_state.h"

#include <ostream>
#include <stdexcept>

namespace tarnwick {

namespace {

int checkedSide(int s) {
  if (s != 1 && s != 2) throw std::invalid_argument("battle: no side " + std::to_string(s));
  return s;
}

}  // namespace

UnitCode::UnitCode(std::string_view text) {
  for (std::size_t i = 0; i < letters.size() && i < text.size(); ++i) letters[i] = text[i];
}

std::string UnitCode::letter(int position) const {
  if (position < 1 || position > 4 || letters[position - 1] == 0) return std::string();
  return std::string(1, letters[position - 1]);
}

std::string UnitCode::text() const {
  std::string out;
  for (char c : letters) {
    if (c == 0) break;
    out += c;
  }
  return out;
}

std::ostream& operator<<(std::ostream& os, const UnitCode& code) { return os << code.text(); }

// Hides the unchecked side() of ExchangeWork; a call through an ExchangeWork reference still gets
// the unchecked one.
SideWork& BattleState::side(int s) { return sides[checkedSide(s)]; }

const SideWork& BattleState::side(int s) const { return sides[checkedSide(s)]; }

SideRecord& BattleState::record(int s) { return records[checkedSide(s)]; }

const SideRecord& BattleState::record(int s) const { return records[checkedSide(s)]; }

void clearBattleState(BattleState& state) { state = BattleState{}; }

}  // namespace tarnwick
