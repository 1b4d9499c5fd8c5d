/*
 * Keeps the exchange in hand and a chain of those fought, newest first, each node holding the one
 * before. begin opens an exchange, answers and resultsDue fill it in, and fought moves it to the
 * chain's head; copies share the nodes, and count_ tracks the chain's length.
 */
#include "battle/exchange_history.h"

#include <utility>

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
  f.outcome.after = after;  // the figures, without the texts
  last_ = std::make_shared<const Fought>(Fought{std::move(f), std::move(last_)});
  ++count_;
  inHand_.reset();
}

void ExchangeHistory::clear() {
  inHand_.reset();
  release();
}

std::vector<FoughtExchange> ExchangeHistory::foughtSoFar() const {
  std::vector<FoughtExchange> out(count_);
  // The chain runs newest first, so the slots are filled from the back: with three fought, 2, 1,
  // then 0.
  std::size_t i = count_;
  for (const Fought* f = last_.get(); f != nullptr; f = f->before.get()) out[--i] = f->exchange;
  return out;
}

ExchangeHistory& ExchangeHistory::operator=(const ExchangeHistory& other) {
  if (this != &other) {
    std::shared_ptr<const Fought> last = other.last_;  // before letting go: it may share ours
    release();
    inHand_ = other.inHand_;
    last_ = std::move(last);
    count_ = other.count_;
  }
  return *this;
}

ExchangeHistory& ExchangeHistory::operator=(ExchangeHistory&& other) noexcept {
  if (this != &other) {
    release();
    inHand_ = std::move(other.inHand_);
    last_ = std::move(other.last_);
    count_ = other.count_;
    // The moved-from chain is empty now, so its count must be 0 too, or foughtSoFar would return
    // blank entries.
    other.count_ = 0;
  }
  return *this;
}

void ExchangeHistory::release() noexcept {
  // Holding the one before while the last goes keeps each node's own
  // release from reaching further back.
  while (last_ && last_.use_count() == 1) {
    std::shared_ptr<const Fought> before = last_->before;
    last_ = std::move(before);
  }
  // What is left, if anything, is shared with another copy, which keeps it alive.
  last_.reset();
  count_ = 0;
}

}  // namespace tarnwick
