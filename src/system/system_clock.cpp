#include <cerrno>
#include <cmath>
#include <ctime>

#include "system/clock.h"
#include "system/monotonic_clock.h"

namespace tarnwick {

TimeOfDay SystemClock::timeOfDay() {
  if (fixed_) return *fixed_;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  // tm_sec may read 60 in a leap second; the seeding expects 0 to 59.
  int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  return TimeOfDay{local.tm_hour, local.tm_min, seconds, static_cast<int>(ts.tv_nsec / 10000000)};
}

double SystemClock::now() { return systemMonotonicClock().now(); }

void SystemClock::sleepUntil(double t) {
  if (!(t > 0)) return;
  timespec until{};
  double whole = std::floor(t);
  until.tv_sec = static_cast<time_t>(whole);
  until.tv_nsec = static_cast<long>((t - whole) * 1e9);
  if (until.tv_nsec >= 1000000000L) until.tv_nsec = 999999999L;
  // A signal cuts the sleep short; go on sleeping to the same deadline.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

namespace {

// Reads exactly `count` decimal digits at p; -1 when they are not there.
int digits(const char*& p, int count) {
  int value = 0;
  for (int i = 0; i < count; ++i, ++p) {
    if (*p < '0' || *p > '9') return -1;
    value = value * 10 + (*p - '0');
  }
  return value;
}

}  // namespace

std::optional<TimeOfDay> parseTimeOfDay(const char* text) {
  if (text == nullptr) return std::nullopt;
  const char* p = text;
  TimeOfDay t;
  t.hours = digits(p, 2);
  if (t.hours < 0 || t.hours > 23 || *p++ != ':') return std::nullopt;
  t.minutes = digits(p, 2);
  if (t.minutes < 0 || t.minutes > 59 || *p++ != ':') return std::nullopt;
  t.seconds = digits(p, 2);
  if (t.seconds < 0 || t.seconds > 59) return std::nullopt;
  if (*p == '.') {
    ++p;
    t.hundredths = digits(p, 2);
    if (t.hundredths < 0) return std::nullopt;
  }
  if (*p != '\0') return std::nullopt;
  return t;
}

}  // namespace tarnwick
