#include "battle/random_generator.h"

#include "system/clock.h"

namespace tarnwick {

float RandomGenerator::draw() {
  // Unsigned 32-bit wrap-around keeps the low 24 bits right.
  seed_ = (seed_ * 214013u + 1744579u) & 0xFFFFFFu;
  return static_cast<float>(seed_) / 16777216.0f;  // exact: 24 bits fit the mantissa
}

void RandomGenerator::seedFromClock(Clock& clock) {
  TimeOfDay t = clock.timeOfDay();
  int seconds = t.seconds + (t.hundredths >= 50 ? 1 : 0);
  int minutes = t.minutes;
  if (seconds == 60) {
    seconds = 0;
    minutes = (minutes + 1) % 60;  // the hour's carry does not enter the seed
  }
  uint32_t n = static_cast<uint32_t>(minutes * 11 + seconds);
  seed_ = n * 256 + (seed_ % 256);
}

}  // namespace tarnwick
