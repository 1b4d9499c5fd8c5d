// Shared set-up of the close exchange's question blocks: the two sides as
// the frontage leaves them, and the worked examples run answer by answer.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "support/test_battle.h"

namespace tarnwick::testing {

struct BlockStart {
  const char* code1;
  const char* code2;
  float percent1, percent2;
  float subMelee;
  float casualties1 = 0, casualties2 = 0;  // left by the previous summary
};

struct BlockBattle {
  BlockBattle(const char* code1, const char* code2, float percent1, float percent2, float subMelee,
              float casualties1 = 0, float casualties2 = 0)
      : BlockBattle(BlockStart{code1, code2, percent1, percent2, subMelee, casualties1, casualties2}) {}
  explicit BlockBattle(const BlockStart& start) {
    t.setSide(1, 100, start.code1);
    t.setSide(2, 100, start.code2);
    t.state.side(1).attackPercent = start.percent1;
    t.state.side(2).attackPercent = start.percent2;
    t.state.side(1).casualties = start.casualties1;
    t.state.side(2).casualties = start.casualties2;
    t.state.subMeleeCount = start.subMelee;
  }
  TestBattle t;
};

// The percents once the answers so far are taken.
struct WorkedStep {
  const char* keys;
  float percent1, percent2;
};

// Each step's answers are typed into a new battle; every step but the last
// runs the block up to the next question and no further.
inline void expectWorkedSteps(std::span<const WorkedStep> steps, const BlockStart& start, void (*block)(Battle&)) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const WorkedStep& step = steps[i];
    SCOPED_TRACE(step.keys);
    BlockBattle b(start);
    b.t.type(step.keys);
    if (i + 1 == steps.size())
      block(b.t.battle);
    else
      EXPECT_THROW(block(b.t.battle), KeysExhausted);
    EXPECT_EQ(b.t.state.side(1).attackPercent, step.percent1);
    EXPECT_EQ(b.t.state.side(2).attackPercent, step.percent2);
  }
}

}  // namespace tarnwick::testing
