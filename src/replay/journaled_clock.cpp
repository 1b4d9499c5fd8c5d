/*
 * Serves the kept readings in order, then reads the clock, journaling and keeping what it gets.
 */
#include "replay/journaled_clock.h"

#include "journal/journal_writer.h"

namespace tarnwick {

TimeOfDay JournaledClock::timeOfDay() {
  if (next_ < replayed_.size()) return replayed_[next_++];
  TimeOfDay t = clock_.timeOfDay();
  if (journal_) journal_->timeOfDay(t);
  replayed_.push_back(t);
  ++next_;
  return t;
}

}  // namespace tarnwick
