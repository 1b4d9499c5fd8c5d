// The watch's follower fed arbitrary bytes in arbitrary pieces (the first
// bytes of the input choose where it is cut): whatever the pieces, it must
// read what it reads of the bytes given at once, never more than it was
// given, stop with one short line when it stops, and the watched battle
// must play on what it read without a crash. Each input is tried as it is
// and with every line's check sum made to hold, so that the records behind
// the check are reached too.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal_format.h"
#include "program/watched_battle.h"
#include "support/journal_bytes.h"
#include "system/monotonic_clock.h"
#include "watch/journal_feed.h"
#include "watch/journal_follower.h"

namespace {

using namespace tarnwick;
using testing::headerVersion;
using testing::sealed;

// Hands the follower the next piece each time the battle is ahead of it.
class Pieces : public JournalFeed::Waiter {
 public:
  Pieces(std::string_view data, JournalFollower& follower, uint32_t seed) : data_(data), follower_(follower) {
    std::mt19937 rng(seed);
    for (size_t at = 0; at < data.size();) {
      at += std::uniform_int_distribution<size_t>(1, 64)(rng);
      ends_.push_back(std::min(at, data.size()));
    }
  }
  void awaitMore(const Screen*, Caret) override {
    // Stopped, the watch waits for the watcher to leave: here, it leaves.
    if (next_ == ends_.size() || follower_.stopped()) throw WatchEnded(true);
    const size_t from = next_ == 0 ? 0 : ends_[next_ - 1];
    follower_.append(data_.substr(from, ends_[next_] - from));
    if (follower_.taken() > ends_[next_]) std::abort();
    ++next_;
  }

 private:
  std::string_view data_;
  JournalFollower& follower_;
  std::vector<size_t> ends_;
  size_t next_ = 0;
};

void check(std::string_view data, uint32_t seed) {
  std::string version = headerVersion(data);
  if (version.empty()) version = "1.0.0";
  JournalFollower whole(version);
  whole.append(data);
  JournalFollower follower(version);
  Pieces pieces(data, follower, seed);
  JournalFeed feed(follower, pieces, systemMonotonicClock());
  WatchedBattle battle(feed, seed % 2 == 0 ? 80 : 40);
  battle.play();
  // Whatever the battle left unread is read now.
  try {
    for (;;) pieces.awaitMore(nullptr, Caret::Hidden);
  } catch (const WatchEnded&) {
  }
  if (follower.stopped() != whole.stopped() || follower.problem() != whole.problem()) std::abort();
  if (follower.problem().size() > 512 || follower.problem().find('\n') != std::string::npos) std::abort();
  if (follower.keys() != whole.keys() || follower.times().size() != whole.times().size()) std::abort();
  if (follower.finished() != whole.finished() || follower.consumed() != whole.consumed()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 4) return 0;
  const uint32_t seed = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  std::string_view data(reinterpret_cast<const char*>(bytes) + 4, size - 4);
  check(data, seed);
  check(sealed(data), seed);
  return 0;
}
