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
#include "battle/matchup.h"
#include "system/fault.h"

namespace tarnwick {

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

// The first question of the exchange still unanswered, with the state as the
// exchange began; nullopt when every question it asks has its answer.
std::optional<Question> nextQuestion(const ExchangeWork& before, const ExchangeAnswers& answers);

}  // namespace tarnwick
