// What the battle remembers of its exchanges for the outlook: the one in
// hand (the state as it began and the answers given so far) and those
// fought. Only the battle writes it; a rebuild for undo fills it again by
// playing the same keys, or takes a copy kept at an exchange's start. The
// draws are never kept: a past draw would tell the generator's seed, and so
// every draw to come.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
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

// A copy costs the same however long the battle: the exchanges fought are
// shared between copies (undo keeps one at every exchange's start), since
// none is changed once written.
class ExchangeHistory {
 public:
  ExchangeHistory() = default;
  ExchangeHistory(const ExchangeHistory&) = default;
  ExchangeHistory(ExchangeHistory&& other) noexcept
      : inHand_(std::move(other.inHand_)), last_(std::move(other.last_)), count_(std::exchange(other.count_, 0)) {}
  ExchangeHistory& operator=(const ExchangeHistory& other);
  ExchangeHistory& operator=(ExchangeHistory&& other) noexcept;
  ~ExchangeHistory() { release(); }

  // Written by the battle only.
  void begin(const BattleState& before, ExchangeKind kind);
  ExchangeAnswers& answers();  // of the exchange in hand
  void resultsDue();
  void fought(const BattleState& after);  // the summary has taken the losses off
  void clear();                           // a new battle

  // Read by the outlook.
  const std::optional<ExchangeInHand>& inHand() const { return inHand_; }
  std::vector<FoughtExchange> foughtSoFar() const;  // the first fought first
  const FoughtExchange* lastFought() const { return last_ ? &last_->exchange : nullptr; }
  std::size_t foughtCount() const { return count_; }

 private:
  struct Fought {
    FoughtExchange exchange;
    std::shared_ptr<const Fought> before;
  };
  // Lets go of the exchanges fought one at a time, so that a long battle's
  // chain never unwinds in one deep recursion.
  void release() noexcept;

  std::optional<ExchangeInHand> inHand_;
  std::shared_ptr<const Fought> last_;
  std::size_t count_ = 0;
};

}  // namespace tarnwick
