// What the battle remembers of its exchanges for the outlook: the one in
// hand (the state as it began and the answers given so far) and those
// fought. Only the battle writes it; a rebuild for undo fills it again by
// playing the same keys. The draws are never kept: a past draw would tell
// the generator's seed, and so every draw to come.
#pragma once

#include <optional>
#include <vector>

#include "battle/battle_state.h"
#include "battle/exchange.h"
#include "battle/exchange_answers.h"

namespace tarnwick {

struct ExchangeInHand {
  BattleState before;       // as at "Is the attack D)istant or C)lose?"
  ExchangeAnswers answers;  // those given so far
  bool resultsDue = false;  // at "Strike any key for results...": every answer given
};

struct FoughtExchange {
  BattleState before;
  ExchangeAnswers answers;
  ExchangeOutcome outcome;  // as the summary showed it
};

class ExchangeHistory {
 public:
  // Written by the battle only.
  void begin(const BattleState& before, ExchangeKind kind);
  ExchangeAnswers& answers();  // of the exchange in hand
  void resultsDue();
  void fought(const BattleState& after);  // the summary has taken the losses off
  void clear();                           // a new battle

  // Read by the outlook.
  const std::optional<ExchangeInHand>& inHand() const { return inHand_; }
  const std::vector<FoughtExchange>& foughtSoFar() const { return fought_; }

 private:
  std::optional<ExchangeInHand> inHand_;
  std::vector<FoughtExchange> fought_;
};

}  // namespace tarnwick
