// The 24-bit linear congruential generator and its seeding from the clock.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>

namespace tarnwick {

class Clock;

class RandomGenerator {
 public:
  static constexpr uint32_t kLoadSeed = 5;

  // The next value in [0, 1): the new seed / 2^24.
  float draw();
  // Bits 8 to 23 := minutes x 11 + seconds (rounded to the second); bits 0 to 7 kept.
  void seedFromClock(Clock& clock);

  uint32_t seed() const { return seed_; }
  void setSeed(uint32_t seed) { seed_ = seed & 0xFFFFFF; }

  // For tests that need particular draws: values returned, in order, before
  // the sequence goes on (the seed does not move while they last).
  void queueDraws(std::initializer_list<float> values) { queued_.insert(queued_.end(), values); }

 private:
  uint32_t seed_ = kLoadSeed;
  std::deque<float> queued_;
};

}  // namespace tarnwick
