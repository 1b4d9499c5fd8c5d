/*
 * Hands out keys and clock readings through two cursors that only advance, and recalls by the
 * caller's index, each looping on the waiter until the follower holds the record asked for.
 */
#include "watch/journal_feed.h"

#include "watch/journal_follower.h"
#include "watch/screen_steps.h"

namespace tarnwick {

void JournalFeed::awaitMore(const Screen* shown, Caret caret) {
  // A finished journal's battle ended with its last key: anything it asks
  // for beyond them is what comes after the end.
  if (follower_.finished()) throw WatchEnded{};
  waiter_.awaitMore(shown, caret);
}

std::string JournalFeed::nextKey(const Screen* shown, Caret caret) {
  shown_ = shown;
  caret_ = caret;
  if (shown != nullptr) {
    waited_ = *shown;
    // key_ still points at the key about to be handed out, so the one before it is key_ - 1; the
    // first wait has none and passes "".
    if (steps_ != nullptr) steps_->waited(*shown, caret, key_ > 0 ? follower_.keys()[key_ - 1] : "");
  }
  waitingForKey_ = true;
  while (key_ >= follower_.keys().size()) awaitMore(shown, caret);
  // Not reached when awaitMore throws, so waitingForKey() stays true after a WatchEnded.
  waitingForKey_ = false;
  return follower_.keys()[key_++];
}

Screen JournalFeed::lastScreen(const Screen& now) const {
  for (int r = 1; r <= Screen::kRows; ++r)
    if (!now.rowText(r).empty()) return now;
  return waited_;
}

TimeOfDay JournalFeed::timeOfDay() {
  while (time_ >= follower_.times().size()) awaitMore(shown_, caret_);
  return follower_.times()[time_++];
}

std::optional<std::string> JournalFeed::recallFact(std::size_t n) {
  if (!follower_.campaignKept()) return std::nullopt;
  while (n >= follower_.recallFacts().size()) awaitMore(shown_, caret_);
  return follower_.recallFacts()[n];
}

}  // namespace tarnwick
