#include "outlook/outlook_arithmetic.h"

namespace tarnwick {

namespace {

class ContinuationRuns : public OutlookRuns {
 public:
  explicit ContinuationRuns(const ContinuationInputs& inputs) : runs_(inputs) {}
  bool step(int maxRuns) override { return runs_.step(maxRuns); }
  bool done() const override { return runs_.done(); }
  ContinuationFigures figures() const override { return runs_.figures(); }

 private:
  Continuation runs_;
};

}  // namespace

CasualtyLaw ComputedArithmetic::nextExchange(const BattleState& start, const ExchangeAnswers& answers) {
  return exactNextExchange(start, answers);
}

std::unique_ptr<OutlookRuns> ComputedArithmetic::heading(const ContinuationInputs& inputs) {
  return std::make_unique<ContinuationRuns>(inputs);
}

BattleLuck ComputedArithmetic::luck(const std::vector<FoughtExchange>& fought) { return luckSoFar(fought); }

}  // namespace tarnwick
