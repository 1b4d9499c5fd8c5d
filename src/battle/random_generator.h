// The 24-bit linear congruential generator and its seeding from the clock.
#pragma once

#include <cstdint>

namespace tarnwick {

class Clock;

class RandomGenerator {
 public:
  static constexpr uint32_t kLoadSeed = 5;

  RandomGenerator() = default;
  RandomGenerator(const RandomGenerator&) = default;
  RandomGenerator& operator=(const RandomGenerator&) = default;
  // Virtual so that a test can choose the draws (tests/support).
  virtual ~RandomGenerator() = default;

  // The next value in [0, 1): the new seed / 2^24.
  virtual float draw();
  // Bits 8 to 23 := minutes x 11 + seconds (rounded to the second); bits 0 to 7 kept.
  void seedFromClock(Clock& clock);

  uint32_t seed() const { return seed_; }

 protected:
  uint32_t seed_ = kLoadSeed;
};

}  // namespace tarnwick
