#include "battle/exchange_history.h"

namespace tarnwick {

void ExchangeHistory::begin(const BattleState& before, ExchangeKind kind) {
  inHand_ = ExchangeInHand{before, ExchangeAnswers{}, false};
  inHand_->answers.kind = kind;
}

ExchangeAnswers& ExchangeHistory::answers() {
  if (!inHand_) inHand_.emplace();
  return inHand_->answers;
}

void ExchangeHistory::resultsDue() {
  if (inHand_) inHand_->resultsDue = true;
}

void ExchangeHistory::fought(const BattleState& after) {
  if (!inHand_) return;
  FoughtExchange f{std::move(inHand_->before), inHand_->answers, {}};
  f.outcome.after = workOf(after);
  fought_.push_back(std::move(f));
  inHand_.reset();
}

void ExchangeHistory::clear() {
  inHand_.reset();
  fought_.clear();
}

}  // namespace tarnwick
