// A battle cut off and resumed from its journal ends exactly as the same
// keys played without a break: the same state, screen, caret, seed and
// record. Random key streams are cut at random points (keys running out, or
// the printer failing in the middle of the record), resumed, sometimes cut
// and resumed again, and compared with an uninterrupted run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "battle/battle.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "replay/journaled_clock.h"
#include "replay/journaled_printer.h"
#include "replay/journaled_terminal.h"
#include "replay/record_delivery.h"
#include "battle/battle_driver.h"
#include "support/fake_terminal.h"
#include "support/random_battle.h"
#include "system/fault.h"
#include "terminal/keys.h"

namespace tarnwick {
namespace {

using testing::BufferPrinterDevice;
using testing::dump;
using testing::FakeBackend;
using testing::FakeClock;
using testing::KeysExhausted;
using testing::randomKeys;
using testing::SteppingClock;

constexpr const char* kVersion = "test";

struct Outcome {
  std::string state, screen, record;
  uint32_t seed = 0;
  int row = 0, column = 0;
  Caret caret = Caret::Hidden;
  bool ended = false;    // by E, rather than by the keys running out
  bool faulted = false;  // the printer failed
};

// One run of the program on in-memory devices, journaled or not, perhaps
// resuming a journal.
struct ProgramRun {
  ProgramRun(int firstSecond, std::vector<std::string> keys, size_t readingsBefore = 0)
      : clock(firstSecond, readingsBefore), backend(&clock) {
    for (std::string& k : keys) backend.press(std::move(k));
  }

  // Plays until E, the keys run out or the printer fails. `resumed` is the
  // journal to go on from, `writer` the journal to write (either may be null).
  void play(JournalWriter* writer, const JournalContents* resumed, uint64_t delivered) {
    std::vector<std::string> replayKeys = resumed ? resumed->keys : std::vector<std::string>{};
    std::vector<TimeOfDay> replayTimes = resumed ? resumed->times : std::vector<TimeOfDay>{};
    JournaledPrinterDevice record(device, writer, delivered, !replayKeys.empty());
    JournaledClock journaledClock(clock, writer, replayTimes);
    JournaledTerminal terminal(backend, writer, replayKeys, &record);
    Console console(terminal, journaledClock);
    Printer printer(record);
    Battle battle{state, console, printer, random, journaledClock, nullptr};
    try {
      startBattle(battle);
      // As the program ends: a replay that its own keys ended delivers
      // what it printed before the journal is finished.
      terminal.endReplay();
      outcome.ended = true;
      if (writer) writer->finished();
    } catch (const KeysExhausted&) {
    } catch (const Fault& f) {
      ASSERT_EQ(f.kind(), FaultKind::DeviceFault) << "only the printer is made to fail";
      outcome.faulted = true;
    }
    outcome.state = dump(state);
    std::ostringstream screen;
    for (int r = 1; r <= Screen::kRows; ++r) screen << console.screen().rowText(r) << '\n';
    outcome.screen = screen.str();
    outcome.record = device.bytes;
    outcome.seed = random.seed();
    outcome.row = backend.caretRow;
    outcome.column = backend.caretColumn;
    outcome.caret = backend.lastCaret;
  }

  BattleState state;
  SteppingClock clock;
  FakeBackend backend;
  BufferPrinterDevice device;
  RandomGenerator random;
  Outcome outcome;
};

class ResumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarnwick-resume-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  JournalContents read(const std::string& path) {
    auto got = readJournal(path, kVersion);
    if (auto* problem = std::get_if<JournalProblem>(&got)) {
      ADD_FAILURE() << problem->line;
      return {};
    }
    return std::get<JournalContents>(got);
  }

  std::string folder_;
};

TEST_F(ResumeTest, RandomStreamsCutAndResumedEndAsIfNeverCut) {
  const JournalOptions options{80, std::nullopt, true, "the record"};
  int cutsByFault = 0, endedRuns = 0, replayedPrints = 0;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("stream " + std::to_string(seed));
    std::mt19937 rng(seed * 7919);
    std::vector<std::string> keys = randomKeys(seed, 600);

    ProgramRun whole(17, keys);
    whole.play(nullptr, nullptr, 0);
    endedRuns += whole.outcome.ended;

    // The first part, journaled, cut where the keys run out or where the
    // printer fails in the middle of its output.
    size_t cut = std::uniform_int_distribution<size_t>(0, keys.size())(rng);
    ProgramRun first(17, std::vector<std::string>(keys.begin(), keys.begin() + cut));
    if (seed % 3 == 0 && !whole.outcome.record.empty()) {
      first.device.failAfter = std::uniform_int_distribution<size_t>(0, whole.outcome.record.size() - 1)(rng);
    }
    std::string path;
    {
      std::unique_ptr<JournalWriter> writer = JournalWriter::create(folder_, kVersion, options);
      path = writer->path();
      first.play(writer.get(), nullptr, 0);
      ASSERT_FALSE(writer->failed()) << writer->failure();
    }                                   // the writer goes as a killed run's would: its lock with it
    if (first.outcome.ended) continue;  // E came before the cut: nothing to resume
    cutsByFault += first.outcome.faulted;
    std::string delivered = first.outcome.record;

    // Resumed, perhaps cut once more, and resumed again, each printing to a
    // new destination.
    for (int resume = 0; resume < 2; ++resume) {
      JournalContents journal = read(path);
      ASSERT_FALSE(journal.finished);
      size_t taken = journal.keys.size();
      ASSERT_LE(taken, keys.size());
      size_t end = keys.size();
      if (resume == 0 && seed % 2 == 0) end = std::uniform_int_distribution<size_t>(taken, keys.size())(rng);
      ProgramRun next(17, std::vector<std::string>(keys.begin() + taken, keys.begin() + end), journal.times.size());
      uint64_t sent = deliveredSoFar(journal);
      EXPECT_EQ(sent, delivered.size()) << "the journal knows what the last destination took";
      if (sent < whole.outcome.record.size() && !journal.keys.empty()) ++replayedPrints;
      {
        std::unique_ptr<JournalWriter> writer = JournalWriter::reopen(journal);
        next.play(writer.get(), &journal, sent);
      }
      delivered += next.outcome.record;
      if (end == keys.size()) {
        EXPECT_EQ(next.outcome.state, whole.outcome.state);
        EXPECT_EQ(next.outcome.screen, whole.outcome.screen);
        EXPECT_EQ(next.outcome.seed, whole.outcome.seed);
        EXPECT_EQ(next.outcome.row, whole.outcome.row);
        EXPECT_EQ(next.outcome.column, whole.outcome.column);
        EXPECT_EQ(next.outcome.caret, whole.outcome.caret);
        EXPECT_EQ(next.outcome.ended, whole.outcome.ended);
        EXPECT_EQ(delivered, whole.outcome.record) << "every record character exactly once";
        break;
      }
      if (next.outcome.ended) break;
    }
  }
  // The streams must have reached what the test is about.
  EXPECT_GT(cutsByFault, 0);
  EXPECT_GT(replayedPrints, 0);
  EXPECT_LT(endedRuns, 60);
}

TEST_F(ResumeTest, TheResumedScreenIsShownOnceTheReplayIsOverWithItsCaret) {
  const JournalOptions options{80, std::nullopt, true, "the record"};
  // Title, no record, then "Orcs" typed, the caret moved back and insert on.
  std::vector<std::string> keys = {
      " ", "n", "O", "r", "c", "s", keys::special(keys::kLeft), keys::special(keys::kInsert)};
  std::string path;
  {
    ProgramRun first(5, keys);
    std::unique_ptr<JournalWriter> writer = JournalWriter::create(folder_, kVersion, options);
    path = writer->path();
    first.play(writer.get(), nullptr, 0);
    ASSERT_EQ(first.outcome.caret, Caret::Block);
  }
  JournalContents journal = read(path);
  ASSERT_EQ(journal.keys, keys);
  ProgramRun next(30, {});
  std::unique_ptr<JournalWriter> writer = JournalWriter::reopen(journal);
  next.play(writer.get(), &journal, 0);
  // Nothing was drawn or sounded during the replay: the one showing is the
  // screen at the last key, insert mode's caret on the "s".
  EXPECT_EQ(next.backend.shows, 1);
  EXPECT_TRUE(next.backend.bellTimes.empty());
  EXPECT_EQ(next.backend.pauses, 0);
  EXPECT_EQ(next.outcome.caret, Caret::Block);
  EXPECT_EQ(next.outcome.row, 4);
  EXPECT_EQ(next.outcome.column, 31 + 3);
  EXPECT_NE(next.outcome.screen.find("Name side 1               ->? Orcs"), std::string::npos);
}

// Keys are journaled as the terminal decodes them, also while the program
// is behind them (during a sound or a printer wait): a run cut off there
// leaves a journal whose keys end the battle, with the record of its last
// exchanges never printed. Their replay must print it before it ends.
TEST_F(ResumeTest, KeysJournaledAheadThatEndTheBattleStillDeliverTheirRecord) {
  const JournalOptions options{80, std::nullopt, true, "the record"};
  const std::vector<std::string> keys = {" ", "y", "H", "i", "l",  "l",  "\r", "9", "0",  "\r", "i",  "o", "n",
                                         "u", "V", "a", "l", "e",  "\r", "4",  "0", "\r", "c",  "c",  "y", "m",
                                         "d", "1", "b", "n", "\r", "x",  "d",  "2", "u",  "y",  "\r", "E"};
  ProgramRun whole(17, keys);
  whole.play(nullptr, nullptr, 0);
  ASSERT_TRUE(whole.outcome.ended);
  ASSERT_NE(whole.outcome.record.find("[ 2]"), std::string::npos) << "two exchanges printed";

  // Cut when the heading had gone out and no more: the keys all decoded.
  const std::string heading = whole.outcome.record.substr(0, whole.outcome.record.find("[ 1]"));
  ASSERT_FALSE(heading.empty());
  std::string path;
  {
    std::unique_ptr<JournalWriter> writer = JournalWriter::create(folder_, kVersion, options);
    path = writer->path();
    writer->timeOfDay(SteppingClock(17).timeOfDay());
    for (const std::string& k : keys) writer->key(k);
    writer->delivered(heading.size());
  }
  JournalContents journal = read(path);
  ProgramRun next(17, {}, journal.times.size());
  {
    std::unique_ptr<JournalWriter> writer = JournalWriter::reopen(journal);
    next.play(writer.get(), &journal, deliveredSoFar(journal));
  }
  EXPECT_TRUE(next.outcome.ended);
  EXPECT_EQ(heading + next.outcome.record, whole.outcome.record) << "the rest of the record, once";
  EXPECT_EQ(next.backend.shows, 1) << "the last screen shown as the live run left it";
  auto after = readJournal(path, kVersion);
  ASSERT_TRUE(std::holds_alternative<JournalProblem>(after));
  EXPECT_EQ(std::get<JournalProblem>(after).kind, JournalProblem::Kind::Finished);
}

}  // namespace
}  // namespace tarnwick
