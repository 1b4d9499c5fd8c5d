// The time of day (for seeding) and the monotonic clock (for the beep's length)
// as the battle sees them.
#pragma once

#include <optional>

#include "system/monotonic_clock.h"

namespace tarnwick {

struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

class Clock : public MonotonicClock {
 public:
  virtual TimeOfDay timeOfDay() = 0;
  // Until now() reads `t`.
  virtual void sleepUntil(double t) = 0;
};

// The system clock; with a fixed time of day (--time) every seeding reads it.
class SystemClock : public Clock {
 public:
  explicit SystemClock(std::optional<TimeOfDay> fixed = std::nullopt) : fixed_(fixed) {}
  TimeOfDay timeOfDay() override;
  double now() override;
  void sleepUntil(double t) override;

 private:
  std::optional<TimeOfDay> fixed_;
};

// Parses "HH:MM:SS" or "HH:MM:SS.hh" (24-hour clock); nullopt when malformed.
std::optional<TimeOfDay> parseTimeOfDay(const char* text);

}  // namespace tarnwick
