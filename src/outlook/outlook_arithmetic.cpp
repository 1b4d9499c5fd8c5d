/*
 * Passes each request for figures on to the code that computes them and caches nothing, so asking
 * again computes again. Only the continuations hold state between calls, in an object the caller
 * owns and steps.
 */
#include "outlook/outlook_arithmetic.h"

#include <algorithm>

namespace tarnwick {

namespace {

class ContinuationRuns : public OutlookRuns {
 public:
  ContinuationRuns(const ContinuationInputs& inputs, int threads) : runs_(inputs), threads_(threads) {}
  bool step(int maxRuns) override {
    if (threads_ <= 1) return runs_.step(maxRuns);
    runs_.runOn(threads_);
    // Whole blocks are waited for: 5,000 runs make 5000 / 1024 = 4, and fewer than 1,024 still
    // wait for one.
    return runs_.waitForBlocks(std::max(1, maxRuns / Continuation::kBlockRuns));
  }
  bool done() const override { return runs_.done(); }
  ContinuationFigures figures() const override { return runs_.figures(); }

 private:
  Continuation runs_;
  int threads_;
};

}  // namespace

CasualtyLaw ComputedArithmetic::nextExchange(const BattleState& start, const ExchangeAnswers& answers) {
  return exactNextExchange(start, answers);
}

std::unique_ptr<OutlookRuns> ComputedArithmetic::heading(const ContinuationInputs& inputs) {
  return std::make_unique<ContinuationRuns>(inputs, threads_);
}

BattleLuck ComputedArithmetic::luck(const std::vector<FoughtExchange>& fought) { return luckSoFar(fought); }

}  // namespace tarnwick
