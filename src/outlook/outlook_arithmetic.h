// The figures the outlook shows, behind one interface: the view asks for
// them only when it will show them, so that a test can count what it asks
// and stand in figures of its own.
#pragma once

#include <memory>
#include <vector>

#include "battle/battle_state.h"
#include "battle/exchange_answers.h"
#include "battle/exchange_history.h"
#include "outlook/casualty_law.h"
#include "outlook/continuation.h"
#include "outlook/luck.h"

namespace tarnwick {

// Continuations computed a step at a time.
class OutlookRuns {
 public:
  virtual ~OutlookRuns() = default;
  // About maxRuns more runs (on threads of its own: waits for them), then
  // true once all are done. Its destruction stops every thread it started.
  virtual bool step(int maxRuns) = 0;
  virtual bool done() const = 0;
  virtual ContinuationFigures figures() const = 0;
};

class OutlookArithmetic {
 public:
  virtual ~OutlookArithmetic() = default;
  virtual CasualtyLaw nextExchange(const BattleState& start, const ExchangeAnswers& answers) = 0;
  virtual std::unique_ptr<OutlookRuns> heading(const ContinuationInputs& inputs) = 0;
  virtual BattleLuck luck(const std::vector<FoughtExchange>& fought) = 0;
};

// The exact law, the continuations and the luck of outlook/. The
// continuations run on `threads` threads of their own (on this one where it
// is 1); the figures are the same whatever the number.
class ComputedArithmetic : public OutlookArithmetic {
 public:
  explicit ComputedArithmetic(int threads = 1) : threads_(threads) {}
  CasualtyLaw nextExchange(const BattleState& start, const ExchangeAnswers& answers) override;
  std::unique_ptr<OutlookRuns> heading(const ContinuationInputs& inputs) override;
  BattleLuck luck(const std::vector<FoughtExchange>& fought) override;

 private:
  int threads_;
};

}  // namespace tarnwick
