// The arithmetic of one exchange as a pure function of the state as the
// exchange began, the answers and the generator's draws. The live exchange
// runs these same stages one by one between its questions; the outlook runs
// them whole, so the two cannot differ.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "battle/battle_state.h"
#include "battle/exchange_answers.h"
#include "system/fault.h"

namespace tarnwick {

// What the arithmetic reads and writes of one side. code holds the four
// unitCode letters, 0 where the code is shorter.
// Padded to 32 bytes: the outlook indexes sides millions of times, and a
// power-of-two stride is one shift.
struct alignas(32) SideWork {
  float strength = 0;
  float casualties = 0;  // the last summary's, until this one's
  float baseSize = 0;
  float columnSize = 0;
  float fighting = 0;
  float attackPercent = 0;
  std::array<char, 4> code{};
  bool has(int position, char letter) const { return code[position - 1] == letter; }
};

// The fields of BattleState the exchange's arithmetic uses, without texts,
// so that a continuation can fight many exchanges cheaply.
struct ExchangeWork {
  std::array<SideWork, 3> sides;  // 1 and 2; slot 0 unused
  float attackKind = 0;
  float subMeleeCount = 0;
  bool closeExchange = false;
  bool distantExchange = false;
  int16_t attacker = 0;  // sideIndex of a distant exchange
  float defenderSide = 0;
  float mountedSide = 0;
  int16_t infantrySide = 0;
  float modifierBonus = 0;
  float ownBonus = 0;
  float opponentBonus = 0;

  SideWork& side(int s) { return sides[s]; }
  const SideWork& side(int s) const { return sides[s]; }
};

ExchangeWork workOf(const BattleState& state);

// The draws one exchange takes, in the order the generator gives them: a
// distant exchange uses r[0]; a close one all four (side 2's percent takes
// r[0] and r[1], side 1's r[2] and r[3]).
struct Draws {
  std::array<float, 4> r{};
};
inline constexpr int drawsTaken(ExchangeKind kind) { return kind == ExchangeKind::Distant ? 1 : 4; }

struct ExchangeFault {
  FaultKind kind;
};

struct ExchangeOutcome {
  // Every figure as the summary leaves it: attackPercent and fighting as
  // shown, casualties as shown (bounded, rounded down), strength remaining.
  ExchangeWork after;
  // An Overflow or a division by zero on the way; `after` is then as far
  // as the arithmetic got.
  std::optional<ExchangeFault> fault;

  float percent(int s) const { return after.side(s).attackPercent; }
  float fighting(int s) const { return after.side(s).fighting; }
  float casualties(int s) const { return after.side(s).casualties; }  // suffered by side s
  float remaining(int s) const { return after.side(s).strength; }
};

// The whole exchange and its summary. Unanswered answers are taken as
// withDefaults gives them.
ExchangeOutcome resolveExchange(const ExchangeWork& before, const ExchangeAnswers& answers, const Draws& draws);
// The same on the work in place, for continuations that fight millions of
// exchanges: no copy of the work between them.
std::optional<ExchangeFault> resolveInPlace(ExchangeWork& w, const ExchangeAnswers& answers, const Draws& draws);
ExchangeOutcome resolveExchange(const BattleState& before, const ExchangeAnswers& answers, const Draws& draws);
// Everything of the exchange that comes before its draws, on the work in
// place (answers as withDefaults gives them): certain, so the outlook's
// exact law starts from here. Throws the Fault of the arithmetic.
void fightUpToTheDraws(ExchangeWork& w, const ExchangeAnswers& answers);
// The same as the stages it runs in turn, for continuations that run each
// stage across many exchanges at once: one exchange's stage waits on its
// own divisions, and the next exchange's, independent of it, fills the wait.
using ExchangeStage = void (*)(ExchangeWork& w, const ExchangeAnswers& answers);
std::span<const ExchangeStage> stagesUpToTheDraws(ExchangeKind kind);
// After them: the draws' chance, then settleCasualties (the summary's).
void takeTheDraws(ExchangeWork& w, const ExchangeAnswers& answers, const Draws& draws);

// The matchup a close exchange between these sides runs.
enum class Matchup : uint8_t { MountedVersusMounted, MountedVersusInfantry, InfantryVersusInfantry, None };
Matchup matchupOf(const ExchangeWork& work);

// The first question of the exchange still unanswered, with the state as the
// exchange began; nullopt when every question it asks has its answer.
std::optional<Question> nextQuestion(const ExchangeWork& before, const ExchangeAnswers& answers);

// A question as the matchup asks it: its line and the answers it takes
// ("1", "2", "N", and "B" where acceptsBoth; anyKey: the first key).
struct QuestionText {
  const char* prompt;
  bool acceptsBoth;
  bool anyKey;
};
QuestionText questionText(Matchup matchup, Question question);

}  // namespace tarnwick
