/*
 * Joins the outlook's interface to the real computations: nextExchange() and luck() pass straight
 * through to free functions, while heading() wraps a Continuation in an object that the caller
 * owns and drives through step(), reading figures() as the runs mount up.
 */
#include "outlook/view_arithmetic.h"

namespace tarnwick {

namespace {

class ContinuationRuns : public HeadingRuns {
 public:
  explicit ContinuationRuns(const ContinuationInputs& inputs) : runs_(inputs) {}
  bool step(int maxRuns) override { return runs_.step(maxRuns); }
  bool done() const override { return runs_.done(); }
  ContinuationFigures figures() const override { return runs_.figures(); }

 private:
  Continuation runs_;
};

}  // namespace

CasualtyLaw OutlookArithmetic::nextExchange(const BattleState& start, const ExchangeAnswers& answers) {
  return exactNextExchange(start, answers);
}

std::unique_ptr<HeadingRuns> OutlookArithmetic::heading(const ContinuationInputs& inputs) {
  return std::make_unique<ContinuationRuns>(inputs);
}

BattleLuck OutlookArithmetic::luck(const std::vector<FoughtExchange>& fought) { return luckSoFar(fought); }

}  // namespace tarnwick
