// The whole mutable state of a battle. One instance lives for the run; every
// operation reads and writes its fields directly and keeps nothing of its own.
//
// The figures the exchange's arithmetic reads and writes are ExchangeWork,
// which BattleState extends with the texts and the counters the arithmetic
// never reads: the live questions, resolveExchange and the outlook work on
// the same fields, and the live exchange hands the state itself to the
// arithmetic.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace tarnwick {

// The four letters of a unit: type, order, shield, armour ("ICSM"); 0 past
// the end of a shorter code, so that a short code matches no letter.
struct UnitCode {
  std::array<char, 4> letters{};

  UnitCode() = default;
  // From its text; letters past the fourth are not kept.
  UnitCode(std::string_view text);
  UnitCode(const char* text) : UnitCode(std::string_view(text)) {}
  UnitCode(const std::string& text) : UnitCode(std::string_view(text)) {}

  // Exact (upper-case) comparison of letter `position` (1 to 4).
  bool has(int position, char letter) const { return letters[position - 1] == letter; }
  // Letter `position` as a one-character text; "" where the code is shorter.
  std::string letter(int position) const;
  std::string text() const;
  bool empty() const { return letters[0] == 0; }
  bool operator==(std::string_view text) const { return this->text() == text; }
};
std::ostream& operator<<(std::ostream& os, const UnitCode& code);

// What the arithmetic reads and writes of one side.
// Padded to 32 bytes: the outlook indexes sides millions of times, and a
// power-of-two stride is one shift.
struct alignas(32) SideWork {
  float strength = 0;
  float casualties = 0;  // the last summary's, until this one's
  float baseSize = 0;
  float columnSize = 0;
  float fighting = 0;
  float attackPercent = 0;
  UnitCode unitCode;
  bool has(int position, char letter) const { return unitCode.has(position, letter); }
};
static_assert(sizeof(SideWork) == 32);

// The battle's figures that the exchange's arithmetic uses, without texts,
// so that a continuation can copy them and fight many exchanges cheaply.
struct ExchangeWork {
  std::array<SideWork, 3> sides;  // 1 and 2; slot 0 unused
  float attackKind = 0;
  float subMeleeCount = 0;
  bool closeExchange = false;
  bool distantExchange = false;
  // The side that shoots in a distant exchange, from its attacker answer;
  // read by its percent and its draw, and by nothing after the exchange.
  int16_t attacker = 0;
  float defenderSide = 0;
  float mountedSide = 0;
  int16_t infantrySide = 0;
  float modifierBonus = 0;
  float ownBonus = 0;
  float opponentBonus = 0;

  // Unchecked: the continuations index sides millions of times.
  SideWork& side(int s) { return sides[s]; }
  const SideWork& side(int s) const { return sides[s]; }
};

// The rest of a side: its name and its figures as the summary showed them,
// which the printed record reads.
struct SideRecord {
  std::string sideName;
  float logStrength = 0;
  float logPercent = 0;
  float logCasualties = 0;
  float logRemaining = 0;
};

struct BattleState : ExchangeWork {
  // Sides are numbered 1 and 2; slot 0 is never used.
  std::array<SideRecord, 3> records;

  // The last key a question read. The question clears it while it waits, so
  // a store that the next question follows is seen by nobody.
  std::string lastKey;
  bool printRecord = false;
  // The driver's side counter: the set-up's loop, the copy of attackKind
  // into both percents, the summary's and the defeat's loops. It is seen
  // only in how far the set-up has gone (the resume offer reads it there).
  int16_t sideIndex = 0;
  int16_t unitIndex = 0;
  std::string mountedKey;
  std::string infantryKey;
  int16_t armourSide = 0;
  float armourOpponent = 0;
  float exchangeCount = 0;

  // Each throws std::invalid_argument for a side that is not 1 or 2.
  SideWork& side(int s);
  const SideWork& side(int s) const;
  SideRecord& record(int s);
  const SideRecord& record(int s) const;
};

// The other side: 2 for side 1, 1 for side 2.
constexpr int opponentOf(int s) { return s == 1 ? 2 : 1; }

// Every real, flag and integer to 0, every text to empty.
void clearBattleState(BattleState& state);

}  // namespace tarnwick
