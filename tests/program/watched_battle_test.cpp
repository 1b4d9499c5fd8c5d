// A watcher shows what the referee's program shows: random evenings (undo,
// redo, view sessions and a cut with its resume among their keys) are
// journaled by the program, and the journal's bytes reach a follower in
// random bursts, cut anywhere, lines included. After each burst the
// watcher's screen is the program's own after the same keys, at 80 and at
// 40 columns, whatever the referee's width.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "outlook/outlook_session.h"
#include "program/watched_battle.h"
#include "support/campaign_run.h"
#include "support/program_run.h"
#include "support/random_battle.h"
#include "system/monotonic_clock.h"
#include "terminal/keys.h"
#include "watch/journal_feed.h"
#include "watch/journal_follower.h"

namespace tarnwick {
namespace {

using testing::join;
using testing::Keys;
using testing::randomKeys;
using testing::slice;

const std::string kOpen(1, keys::kCtrlO);
const std::string kUndo(1, keys::kCtrlZ);
const std::string kRedo(1, keys::kCtrlY);
const std::string kEsc(1, keys::kEscape);

// The program as main puts it together, the outlook open on Ctrl-O.
testing::ProgramOutcome playProgram(testing::ProgramRun& run, JournalWriter* writer = nullptr,
                                    const JournalContents* resumed = nullptr) {
  ComputedArithmetic arithmetic;
  std::optional<OutlookSession> view;
  return run.play(writer, resumed, [&](Console& console) -> Outlook* {
    view.emplace(console, arithmetic);
    return &*view;
  });
}

std::string screenText(const Screen& screen) {
  std::ostringstream out;
  for (int r = 1; r <= Screen::kRows; ++r) out << screen.rowText(r) << '\n';
  return out.str();
}

// A battle of distant exchanges ended with "e".
Keys foughtToItsEnd() {
  Keys keys = {" ", "n", "R", "o", "m", "e",  "\r", "1", "0",  "0", "\r", "c", "c", "y",
               "m", "T", "y", "r", "e", "\r", "8",  "0", "\r", "i", "o",  "n", "u"};
  for (int i = 0; i < 3; ++i) keys = join({keys, {"d", i % 2 == 0 ? "1" : "2", "u", "y", " ", "x"}});
  keys.back() = "e";
  return keys;
}

// Random keys with undos, redos and view sessions (Ctrl-O, a few of the
// view's keys, Esc) among them.
Keys evening(unsigned seed) {
  std::mt19937 rng(seed * 7717);
  Keys out;
  for (const std::string& k : seed % 3 == 0 ? foughtToItsEnd() : randomKeys(seed, 260)) {
    const int p = std::uniform_int_distribution<int>(0, 99)(rng);
    if (p < 4) out.push_back(kUndo);
    if (p >= 4 && p < 6) out.push_back(kRedo);
    if (p >= 6 && p < 9 && out.size() > 40) out = join({out, {kOpen, "+", "s", "d", kEsc}});
    out.push_back(k);
  }
  return out;
}

// The program at `width` resumed from the keys and clock readings the
// follower has read: what it shows once they are replayed.
testing::ProgramOutcome programAfter(const JournalFollower& follower, int width) {
  JournalContents read;
  read.keys = follower.keys();
  read.times = follower.times();
  testing::ProgramRun program({}, read.times.size());
  program.width = width;
  return playProgram(program, nullptr, &read);
}

// Hands the follower the journal's bytes a burst at a time, each time the
// watched battle is ahead of them, and checks the screen it waits with
// against the one `expected` gives for what the follower has read.
class Bursts : public JournalFeed::Waiter {
 public:
  using Expected = std::function<std::string(const JournalFollower&)>;
  Bursts(const std::string& bytes, JournalFollower& follower, std::mt19937& rng, Expected expected)
      : bytes_(bytes), follower_(follower), expected_(std::move(expected)) {
    for (std::size_t at = 0; at < bytes.size();) {
      at += std::uniform_int_distribution<std::size_t>(1, 400)(rng);
      ends_.push_back(std::min(at, bytes.size()));
    }
  }

  void awaitMore(const Screen* shown, Caret) override {
    // A burst that ends between a key and the clock reading or the recalled
    // force it brings leaves the battle waiting on that: its screen is not
    // yet the key's.
    if (shown != nullptr && feed_->waitingForKey()) check(*shown);
    if (next_ == ends_.size()) throw WatchEnded{};
    const std::size_t from = next_ == 0 ? 0 : ends_[next_ - 1];
    follower_.append(std::string_view(bytes_).substr(from, ends_[next_] - from));
    ++next_;
  }

  void check(const Screen& shown) {
    ASSERT_EQ(screenText(shown), expected_(follower_)) << "after " << follower_.keys().size() << " keys";
    ++checked;
  }

  // What is left of the journal once the battle has ended.
  void rest() {
    const std::size_t from = next_ == 0 ? 0 : ends_[next_ - 1];
    follower_.append(std::string_view(bytes_).substr(from));
    next_ = ends_.size();
  }

  JournalFeed* feed_ = nullptr;
  std::size_t checked = 0;

 private:
  const std::string& bytes_;
  JournalFollower& follower_;
  Expected expected_;
  std::vector<std::size_t> ends_;
  std::size_t next_ = 0;
};

class WatchedJournal : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarnwick-watch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The journal of `keys` played by the referee at `width`, cut off after
  // `cut` keys and resumed; the program's own outcome at its end.
  std::string journalOf(const Keys& keys, std::size_t cut, int width, testing::ProgramOutcome& whole) {
    const JournalOptions options{width, std::nullopt, false, "the record"};
    std::string path;
    testing::ProgramRun first(slice(keys, 0, cut));
    first.width = width;
    testing::ProgramOutcome before;
    {
      std::unique_ptr<JournalWriter> writer = JournalWriter::create(folder_, "test", options);
      path = writer->path();
      before = playProgram(first, writer.get());
    }
    if (!before.ended) {
      JournalContents journal = std::get<JournalContents>(readJournal(path, "test"));
      testing::ProgramRun next(slice(keys, cut, keys.size()), journal.times.size());
      next.width = width;
      next.device.bytes = before.record;
      std::unique_ptr<JournalWriter> writer = JournalWriter::reopen(journal);
      whole = playProgram(next, writer.get(), &journal);
    } else {
      whole = before;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
  }

  std::string folder_;
};

TEST_F(WatchedJournal, AfterEachBurstTheWatcherShowsTheProgramsScreenAt80And40Columns) {
  std::size_t checked = 0, resumed = 0, ended = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("evening " + std::to_string(seed));
    const Keys keys = evening(seed);
    std::mt19937 rng(seed);
    const std::size_t cut = std::uniform_int_distribution<std::size_t>(1, keys.size())(rng);
    const int refereeWidth = seed % 2 == 0 ? 80 : 40;
    testing::ProgramOutcome whole;
    const std::string bytes = journalOf(keys, cut, refereeWidth, whole);
    resumed += bytes.find("resumed") != std::string::npos;
    for (int width : {80, 40}) {
      SCOPED_TRACE("watched at " + std::to_string(width));
      JournalFollower follower("test");
      Bursts bursts(bytes, follower, rng,
                    [width](const JournalFollower& read) { return programAfter(read, width).screen; });
      JournalFeed feed(follower, bursts, systemMonotonicClock());
      bursts.feed_ = &feed;
      WatchedBattle battle(feed, width);
      battle.play();
      bursts.rest();
      ASSERT_FALSE(follower.stopped()) << follower.problem();
      // Read in bursts, the journal gives the keys it gives read whole.
      EXPECT_EQ(follower.keys(), std::get<JournalContents>(parseJournal(bytes, "journal", "test").result).keys);
      EXPECT_EQ(follower.finished(), whole.ended);
      if (follower.finished()) {
        // The battle ended as the referee's did.
        const testing::ProgramOutcome expected = programAfter(follower, width);
        EXPECT_TRUE(expected.ended);
        EXPECT_EQ(screenText(battle.screen()), expected.screen);
        ended += width == 80;
      }
      checked += bursts.checked;
    }
  }
  EXPECT_GT(checked, 200u);
  EXPECT_GT(resumed, 5u) << "most evenings are cut off and resumed";
  EXPECT_GT(ended, 1u) << "some evenings end, their journals finished";
}

// The screen a resume from what the follower has read shows once it is
// replayed, its recalls taken from the journal's facts as the watcher's
// are; whatever it keeps goes into a campaign of its own at `scratch`.
std::string campaignScreenAfter(const JournalFollower& follower, const std::string& scratch) {
  JournalContents read;
  read.keys = follower.keys();
  read.times = follower.times();
  read.campaign = follower.recallFacts();
  class Watching : public TerminalBackend {
   public:
    std::string pollKey() override { return ""; }
    std::string waitKey() override { throw testing::KeysExhausted{}; }
    void show(const Screen& screen, Caret) override { shown = screenText(screen); }
    void pause(double) override {}
    void bell() override {}
    std::string shown;
  } backend;
  testing::SteppingClock clock(23, read.times.size());
  testing::playCampaign(backend, clock, nullptr, &read, scratch);
  std::filesystem::remove(scratch);
  return backend.shown;
}

// The forces recalled at a side's name reach the watcher from the journal:
// the campaign they were recalled from is gone before the watch begins.
TEST_F(WatchedJournal, ForcesRecalledWithUpComeFromTheJournalNeverTheCampaign) {
  const JournalOptions options{80, std::nullopt, false, "the record"};
  std::size_t checked = 0, ended = 0;
  int recalls = 0;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("evening " + std::to_string(seed));
    const std::string campaign = folder_ + "/evening.campaign";
    {
      // A first evening leaves forces to recall.
      testing::SteppingClock clock(23);
      testing::RefereeBackend referee(clock, seed * 101, 3);
      testing::playCampaign(referee, clock, nullptr, nullptr, campaign);
    }
    std::string path;
    {
      std::unique_ptr<JournalWriter> writer = JournalWriter::create(folder_, "test", options);
      path = writer->path();
      // As the program names the campaign its battles go into.
      writer->campaign("file " + campaign);
      testing::SteppingClock clock(23);
      testing::RefereeBackend referee(clock, seed, 2);
      testing::playCampaign(referee, clock, writer.get(), nullptr, campaign);
      recalls += referee.recalls;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    std::filesystem::remove(campaign);

    std::mt19937 rng(seed);
    JournalFollower follower("test");
    const std::string scratch = folder_ + "/replayed.campaign";
    Bursts bursts(bytes, follower, rng,
                  [&scratch](const JournalFollower& read) { return campaignScreenAfter(read, scratch); });
    JournalFeed feed(follower, bursts, systemMonotonicClock());
    bursts.feed_ = &feed;
    WatchedBattle battle(feed, 80);
    battle.play();
    bursts.rest();
    ASSERT_FALSE(follower.stopped()) << follower.problem();
    EXPECT_TRUE(follower.campaignKept());
    EXPECT_FALSE(std::filesystem::exists(campaign)) << "the watcher wrote a campaign";
    ended += follower.finished();
    checked += bursts.checked;
  }
  EXPECT_GT(recalls, 3) << "the evenings recall forces";
  EXPECT_GT(checked, 100u);
  EXPECT_GT(ended, 1u);
}

}  // namespace
}  // namespace tarnwick
