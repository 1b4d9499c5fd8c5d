// The battle's random generator with draws a test chooses, and its seed set
// at will.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>

#include "battle/random_generator.h"

namespace tarnwick::testing {

class ScriptedRandom : public RandomGenerator {
 public:
  void setSeed(uint32_t seed) { seed_ = seed & 0xFFFFFF; }

  // Values returned, in order, before the sequence goes on (the seed does
  // not move while they last).
  void queueDraws(std::initializer_list<float> values) { queued_.insert(queued_.end(), values); }

  float draw() override {
    if (queued_.empty()) return RandomGenerator::draw();
    float v = queued_.front();
    queued_.pop_front();
    return v;
  }

 private:
  std::deque<float> queued_;
};

}  // namespace tarnwick::testing
