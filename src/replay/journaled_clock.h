// The clock as a journaled run sees it: the times of day read for seeding
// come from the journal while a battle is replayed, and each one read from
// the clock is journaled before it is used and kept for a rebuild.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "system/clock.h"

namespace tarnwick {

class JournalWriter;

class JournaledClock : public Clock {
 public:
  JournaledClock(Clock& clock, JournalWriter* journal, std::vector<TimeOfDay> replayed = {})
      : clock_(clock), journal_(journal), replayed_(std::move(replayed)) {}

  TimeOfDay timeOfDay() override;
  // The program is rebuilt from its first answer: the readings come again in
  // order, and only a reading beyond them reads the clock. A battle taken
  // back and begun again keeps its seed.
  void rewind() { next_ = 0; }
  // How many readings the run has taken, and back to that many.
  std::size_t position() const { return next_; }
  void rewindTo(std::size_t position) { next_ = position; }
  // The latest reading this build took (the seed of the battle in hand).
  std::optional<TimeOfDay> latest() const {
    return next_ > 0 ? std::optional<TimeOfDay>(replayed_[next_ - 1]) : std::nullopt;
  }
  double now() override { return clock_.now(); }
  void sleepUntil(double t) override { clock_.sleepUntil(t); }

 private:
  Clock& clock_;
  JournalWriter* journal_;
  std::vector<TimeOfDay> replayed_;  // every reading so far
  std::size_t next_ = 0;
};

}  // namespace tarnwick
