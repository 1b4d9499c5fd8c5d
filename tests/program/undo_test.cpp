// Taking an answer back and giving it again, or giving it back with Ctrl-Y,
// leaves the run exactly as if neither had been pressed: the same state
// (floats to the bit), generator, screen, caret and record. Taking it back
// and answering otherwise gives what that other answer would have given
// from the start, so the draws are the same and luck cannot be tried again.
// Random key streams are played on in-memory devices with Ctrl-Z and Ctrl-Y
// put in at random points.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "battle/battle_record.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "replay/journaled_clock.h"
#include "replay/journaled_printer.h"
#include "replay/journaled_terminal.h"
#include "replay/record_delivery.h"
#include "replay/record_withdrawal.h"
#include "replay/undoable_terminal.h"
#include "program/undoable_battle.h"
#include "support/fake_terminal.h"
#include "support/program_run.h"
#include "support/random_battle.h"
#include "terminal/command_keys.h"
#include "terminal/keys.h"

namespace tarnwick {
namespace {

using testing::join;
using testing::Keys;
using testing::KeysExhausted;
using testing::randomKeys;
using Outcome = testing::ProgramOutcome;
using testing::ProgramRun;
using testing::slice;

const std::string kUndo(1, keys::kCtrlZ);
const std::string kRedo(1, keys::kCtrlY);

// The points in `keys` just after a record line was printed.
std::vector<size_t> printingPoints(const Keys& keys) {
  ProgramRun run(keys);
  run.play();
  std::vector<size_t> points;
  for (size_t i = 0; i < run.device.bytes.size(); ++i)
    if (run.device.bytes[i] == '\n') points.push_back(run.device.keysTaken[i]);
  return points;
}

Outcome play(const Keys& keys, bool cuttable = true) { return ProgramRun(keys, cuttable).play(); }

// How many keys stand after Ctrl-Z pressed `times` times behind `keys`: the
// keys from there to the end of `keys` are the ones taken back.
size_t standingAfterUndo(const Keys& keys, size_t times = 1) { return play(join({keys, Keys(times, kUndo)})).standing; }

// Random streams, each with answers taken back at a few random points.
class UndoStreams : public ::testing::Test {
 protected:
  static constexpr unsigned kStreams = 40;
  static constexpr size_t kKeys = 400;
};

TEST_F(UndoStreams, AnAnswerTakenBackAndGivenAgainLeavesAllAsIfNeverTakenBack) {
  size_t takenBack = 0, acrossPrinting = 0;
  for (unsigned seed = 1; seed <= kStreams; ++seed) {
    SCOPED_TRACE("stream " + std::to_string(seed));
    // Every other stream asks for a record, and half the points come just after a line of it.
    Keys keys = seed % 2 ? randomKeys(seed, kKeys) : join({{" ", "y"}, randomKeys(seed, kKeys)});
    std::mt19937 rng(seed * 104729);
    std::vector<size_t> printed = printingPoints(keys);
    for (bool file : {true, false}) {
      Outcome whole = play(keys, file);
      for (int point = 0; point < 4; ++point) {
        size_t at = point % 2 == 0 || printed.empty()
                        ? std::uniform_int_distribution<size_t>(0, keys.size())(rng)
                        : printed[std::uniform_int_distribution<size_t>(0, printed.size() - 1)(rng)];
        Keys before = slice(keys, 0, at);
        size_t back = standingAfterUndo(before);
        SCOPED_TRACE("Ctrl-Z after key " + std::to_string(at) + ", back to key " + std::to_string(back));
        if (back < at) ++takenBack;
        if (back < at && play(before).record != play(slice(keys, 0, back)).record) ++acrossPrinting;
        // Taken back and typed again.
        EXPECT_EQ(play(join({before, {kUndo}, slice(keys, back, at), slice(keys, at, keys.size())}), file), whole);
        // Taken back and given back.
        EXPECT_EQ(play(join({before, {kUndo, kRedo}, slice(keys, at, keys.size())}), file), whole);
        // Taken back twice and given back twice.
        EXPECT_EQ(play(join({before, {kUndo, kUndo, kRedo, kRedo}, slice(keys, at, keys.size())}), file), whole);
      }
    }
  }
  // The points must have reached what the test is about.
  EXPECT_GT(takenBack, kStreams * 4);
  EXPECT_GT(acrossPrinting, 0u);
}

TEST_F(UndoStreams, AnAnswerTakenBackAndAnsweredOtherwiseIsAsIfSoAnsweredFromTheStart) {
  size_t differed = 0, withdrawn = 0, reprinted = 0;
  for (unsigned seed = 1; seed <= kStreams; ++seed) {
    SCOPED_TRACE("stream " + std::to_string(seed));
    // A record is asked for, and half the points come just after a line of it.
    Keys keys = join({{" ", "y"}, randomKeys(seed, kKeys)});
    Keys other = randomKeys(seed + 1000, kKeys / 2);
    std::mt19937 rng(seed * 7907);
    std::vector<size_t> printed = printingPoints(keys);
    for (int point = 0; point < 4; ++point) {
      size_t at = point % 2 == 0 || printed.empty()
                      ? std::uniform_int_distribution<size_t>(0, keys.size())(rng)
                      : printed[std::uniform_int_distribution<size_t>(0, printed.size() - 1)(rng)];
      // Back one answer, or several: into the exchange whose line was printed.
      size_t times = std::uniform_int_distribution<size_t>(1, 4)(rng);
      Keys before = slice(keys, 0, at);
      size_t back = standingAfterUndo(before, times);
      SCOPED_TRACE("Ctrl-Z " + std::to_string(times) + " times after key " + std::to_string(at) + ", back to key " +
                   std::to_string(back));
      for (bool file : {true, false}) {
        Outcome fromTheStart = play(join({slice(keys, 0, back), other}), file);
        Outcome undone = play(join({before, Keys(times, kUndo), other}), file);
        // Paper keeps what was printed, and a line withdraws it: the rest is the same.
        if (file) {
          EXPECT_EQ(undone, fromTheStart);
        } else {
          EXPECT_EQ(undone.screen + undone.state, fromTheStart.screen + fromTheStart.state);
        }
        // What could be given back is gone once another answer is given.
        EXPECT_EQ(play(join({before, Keys(times, kUndo), other, {kRedo}}), file), undone);
      }
      Outcome undone = play(join({before, Keys(times, kUndo), other}));
      if (undone.record != play(keys).record) ++differed;
      const std::string printedBefore = play(before).record;
      if (printedBefore.size() > play(slice(keys, 0, back)).record.size()) ++withdrawn;
      // The other answers printed otherwise where the taken-back ones had printed.
      const std::string now = play(join({slice(keys, 0, back), other})).record;
      if (now.compare(0, std::min(now.size(), printedBefore.size()), printedBefore, 0,
                      std::min(now.size(), printedBefore.size())) != 0)
        ++reprinted;
    }
  }
  EXPECT_GT(differed, 0u);
  EXPECT_GT(withdrawn, 0u) << "some answers taken back had printed";
  EXPECT_GT(reprinted, 0u) << "and the other answers printed otherwise";
}

// On paper the withdrawn lines cannot go: one line says which they are, and
// the lines that stand follow it.
TEST(UndoRecord, PaperGetsALineNamingTheWithdrawnExchangeThenTheNewOne) {
  const Keys setUp = {" ", "y", "A",  "\r", "1", "0", "0",  "\r", "c", "c", "y",
                      "m", "B", "\r", "1",  "2", "0", "\r", "i",  "c", "y", "m"};
  const Keys firstExchange = {"d", "2", "u"};
  Keys keys = join({setUp, firstExchange, {"y", " "}});
  Outcome printed = play(keys, false);
  size_t heading = printed.record.find("\r\n") + 2;
  std::string firstLine = printed.record.substr(heading);
  ASSERT_EQ(firstLine.substr(0, 10), "[ 1] Open ");

  // At the end question: back before the summary, back over "y", then "n".
  Outcome paper = play(join({keys, {kUndo, kUndo}, {"n", " "}}), false);
  Outcome standing = play(join({setUp, firstExchange, {"n", " "}}), false);
  EXPECT_EQ(paper.screen, standing.screen);
  EXPECT_EQ(paper.record, printed.record + "Withdrawn: [ 1]\r\n" + standing.record.substr(heading));
  // A file is cut back instead: it holds only what stands.
  EXPECT_EQ(play(join({keys, {kUndo, kUndo}, {"n", " "}}), true).record, standing.record);
  // Nothing is printed twice when the same answer comes again, to the end.
  EXPECT_EQ(play(join({keys, {kUndo, kUndo}, {"y", " "}}), false).record, printed.record);
  EXPECT_EQ(play(join({keys, {kUndo, kUndo}, {"y", " ", "e"}}), false).record, printed.record);
  // Taken back to before the record question and answered "N": what was
  // printed is withdrawn at the end at the latest.
  const Keys side = {"c", "c", "y", "m"};
  Outcome none = play(join({keys,
                            Keys(30, kUndo),
                            {" ", "n", "A", "\r", "1", "0", "0", "\r"},
                            side,
                            {"B", "\r", "9", "\r"},
                            side,
                            {"d", "2", "u", "y", " ", "e"}}),
                      false);
  ASSERT_TRUE(none.ended);
  EXPECT_EQ(none.record, printed.record + "Withdrawn: the heading, [ 1]\r\n");
}

TEST(UndoRecord, TheWithdrawalLineNamesEachKindOfRecordLine) {
  struct Case {
    const char* withdrawn;
    const char* line;
  };
  const Case cases[] = {
      {"[ 3] Close |S  100 |P  9.9\r\n", "Withdrawn: [ 3]\r\n"},
      {"[ 3] Close |S    0\r\nSide 1 is defeated.\r\n", "Withdrawn: [ 3], Side 1 is defeated.\r\n"},
      {"          Side 1:A                          Side 2:B\r\n", "Withdrawn: the heading\r\n"},
      // An exchange from the 100th on takes two lines: they are one line of the record.
      {"[%100]\r\n     Close |S  100\r\n", "Withdrawn: [%100]\r\n"},
      // Paper that stopped in the middle of a line (a printer fault).
      {"[ 4] Open  |S  1", "\r\nWithdrawn: [ 4]\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(withdrawalLine(c.withdrawn, recordLineName), c.line) << c.withdrawn;
}

TEST(UndoKeys, NothingToTakeBackOrGiveBackIsRefusedWithTheRejectSound) {
  // At the first title there is nothing to take back; before any Ctrl-Z
  // nothing to give back. Neither is "any key" at the title.
  for (const std::string& key : {kUndo, kRedo}) {
    ProgramRun run({key});
    Outcome o = run.play();
    EXPECT_EQ(run.backend.bellTimes.size(), 1u) << "the reject sound";
    EXPECT_NE(o.screen.find("Tarnwick"), std::string::npos);
    EXPECT_EQ(o.standing, 0u);
  }
}

TEST(UndoKeys, ALineEntryGoesBackToAsFirstAskedThenToTheAnswerBefore) {
  const Keys toName = {" ", "n"};
  Outcome asked = play(toName);
  // Half typed, or refused with "?Redo from start": back to the empty entry.
  for (const Keys& typed : {Keys{"O", "r", "c"}, Keys{"\"", "a", "\"", "b", "\r"}}) {
    EXPECT_EQ(play(join({toName, typed, {kUndo}})), asked);
  }
  // Nothing typed since it was asked: back to the record question.
  EXPECT_EQ(play(join({toName, {kUndo}})), play({" "}));
  // Insert mode and the caret come back as they were.
  Keys insert = join({toName, {"O", "r", keys::special(keys::kLeft), keys::special(keys::kInsert)}});
  Outcome half = play(insert);
  EXPECT_EQ(half.caret, Caret::Block);
  EXPECT_EQ(play(join({insert, {"c", kUndo, "O", "r", keys::special(keys::kLeft), keys::special(keys::kInsert)}})),
            half);
}

TEST(UndoKeys, ARestartTakenBackAndRedoneKeepsItsSeedTime) {
  // Side 1 of size 0 falls at the first distant exchange.
  const Keys toDefeat = {" ", "n",  "A", "\r", "0", "\r", "c", "c", "y", "m", "B", "\r",
                         "9", "\r", "i", "c",  "y", "m",  "d", "2", "u", "y", " "};
  Keys restarted = join({toDefeat, {" "}});
  Outcome title = play(restarted);
  ASSERT_NE(title.screen.find("Tarnwick"), std::string::npos);
  // The clock moves on at every reading: a restart that read it again would seed otherwise.
  Outcome back = play(join({restarted, {kUndo}}));
  EXPECT_NE(back.screen.find("Side 1 is defeated."), std::string::npos);
  EXPECT_EQ(play(join({restarted, {kUndo, kRedo}})), title);
  EXPECT_EQ(play(join({restarted, {kUndo, " "}})), title);
}

// A battle cut off after answers were taken back resumes at the point
// undone to, with the same answers to give back.
class UndoResume : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarnwick-undo-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

TEST_F(UndoResume, ACutAfterCtrlZResumesUndoneWithTheSameRedo) {
  const JournalOptions options{80, std::nullopt, false, "the record"};
  size_t checked = 0;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("stream " + std::to_string(seed));
    Keys keys = randomKeys(seed, 300);
    std::mt19937 rng(seed * 31);
    size_t at = std::uniform_int_distribution<size_t>(1, keys.size())(rng);
    Keys first = join({slice(keys, 0, at), {kUndo, kUndo}});
    Keys rest = join({{kRedo}, slice(keys, at, keys.size())});
    const bool file = seed % 2 == 0;  // else paper, whose withdrawal waits
    Outcome whole = play(join({first, rest}), file);

    std::string path;
    Outcome cut;
    {
      ProgramRun run(first, file);
      std::unique_ptr<JournalWriter> writer = JournalWriter::create(folder_, "test", options);
      path = writer->path();
      cut = run.play(writer.get());
    }
    if (cut.ended) continue;
    auto read = readJournal(path, "test");
    ASSERT_TRUE(std::holds_alternative<JournalContents>(read));
    JournalContents journal = std::get<JournalContents>(read);
    EXPECT_EQ(journal.keys.size(), first.size()) << "Ctrl-Z journaled like a key";
    ProgramRun next(rest, file, journal.times.size());
    next.device.bytes = cut.record;
    uint64_t delivered = deliveredSoFar(journal);
    EXPECT_EQ(delivered, cut.record.size());
    std::unique_ptr<JournalWriter> writer = JournalWriter::reopen(journal);
    EXPECT_EQ(next.play(writer.get(), &journal), whole);
    ++checked;
  }
  EXPECT_GT(checked, 10u);
}

// The cut is journaled before it is made: cut off in between, the resume
// makes it; cut off after it, the resume cuts nothing more. Either way the
// file holds the record of the answers that stand.
TEST_F(UndoResume, AFileCutOffAroundItsCutBackEndsAsTheStandingRecord) {
  const JournalOptions options{80, std::nullopt, false, "the record"};
  const Keys keys = {" ", "y", "A", "\r", "1", "0", "0", "\r", "c", "c", "y", "m", "B", "\r",
                     "1", "2", "0", "\r", "i", "c", "y", "m",  "d", "2", "u", "y", " "};
  const std::string printed = play(keys).record;
  ProgramRun run(join({keys, {kUndo}}));
  std::unique_ptr<JournalWriter> writer = JournalWriter::create(folder_, "test", options);
  const std::string path = writer->path();
  Outcome cut = run.play(writer.get());
  writer.reset();
  ASSERT_EQ(cut.record.find("[ 1]"), std::string::npos) << "the exchange line was cut off";
  ASSERT_NE(printed.find("[ 1]"), std::string::npos);
  ASSERT_NE(cut.record.find("Side 1:A"), std::string::npos);
  const JournalContents journal = std::get<JournalContents>(readJournal(path, "test"));
  ASSERT_EQ(journal.deliveries.back().kind, DeliveryEvent::Kind::Cut) << "the last word: a cut owed";

  for (const std::string& file : {printed, cut.record}) {
    SCOPED_TRACE(file == printed ? "not yet cut" : "cut already");
    const std::string journalText = [&] {
      std::ifstream in(path);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    ProgramRun next({}, true, journal.times.size());
    next.device.bytes = file;
    writer = JournalWriter::reopen(std::get<JournalContents>(readJournal(path, "test")));
    EXPECT_EQ(next.play(writer.get(), &journal).record, cut.record);
    writer.reset();
    std::ofstream(path, std::ios::trunc) << journalText;  // as cut off, for the other case
  }
}

// A journal written before Ctrl-Z meant anything holds it as a key: it
// replays as the control character it was then, ignored or refused.
TEST_F(UndoResume, ACtrlZJournaledAsAKeyStaysAKey) {
  const JournalOptions options{80, std::nullopt, false, "the record"};
  std::unique_ptr<JournalWriter> writer = JournalWriter::create(folder_, "test", options);
  for (const char* k : {" ", "n", "A", "\x1a", "b"}) writer->key(k);
  std::string path = writer->path();
  writer.reset();
  JournalContents journal = std::get<JournalContents>(readJournal(path, "test"));
  ProgramRun next({});
  writer = JournalWriter::reopen(journal);
  Outcome o = next.play(writer.get(), &journal);
  EXPECT_NE(o.screen.find("Name side 1               ->? Ab"), std::string::npos) << o.screen;
}

namespace checkpointed {

// An evening of whole exchanges, as a referee plays it: the set-up, then
// distant and close exchanges, forces small enough in some streams for a
// defeat to begin the next battle (and the keys to fall out of step with
// the questions, as random keys do); keys the questions pass over between.
Keys evening(unsigned seed, int exchanges) {
  std::mt19937 rng(seed);
  const std::string size = seed % 3 == 0 ? "400" : "1000000";
  Keys keys = {std::string(" "), std::string(seed % 2 ? "y" : "n")};
  auto setUp = [&] {
    for (const char* name : {"North\r", "South\r"})
      for (const std::string& answer : {std::string(name), size + "\r", std::string("icym")})
        for (char c : answer) keys.push_back(std::string(1, c));
  };
  setUp();
  for (int i = 0; i < exchanges; ++i) {
    // Keys the exchange question passes over.
    const Keys noise = {"x", "q", "\x1b", keys::special(keys::kLeft), "7"};
    for (unsigned n = rng() % 4 == 0 ? 1 + rng() % 3 : 0; n > 0; --n) keys.push_back(noise[rng() % noise.size()]);
    Keys exchange = rng() % 3 == 0 ? Keys{"c", "n", "n", "n", "n", " "}
                                   : Keys{"d", rng() % 2 ? "1" : "2", "b", "y", " "};
    keys.insert(keys.end(), exchange.begin(), exchange.end());
    keys.push_back(" ");  // on from the end question, or from a defeat to the next title
  }
  return keys;
}

// Ctrl-Z and Ctrl-Y put in at random points: one or a few at a time, now
// and then a long run back and as far forward again.
Keys withTakingBack(const Keys& keys, unsigned seed) {
  std::mt19937 rng(seed * 7919);
  Keys out;
  for (const std::string& k : keys) {
    out.push_back(k);
    unsigned roll = rng() % 100;
    if (roll < 4) {
      out.push_back(kUndo);
    } else if (roll < 7) {
      out.insert(out.end(), {kUndo, kRedo});
    } else if (roll < 8) {
      out.insert(out.end(), {kUndo, kUndo, kUndo, kRedo});
    } else if (roll < 9) {
      out.push_back(kRedo);
    } else if (roll == 9 && rng() % 4 == 0) {
      size_t far = 40 + rng() % 80;
      out.insert(out.end(), far, kUndo);
      out.insert(out.end(), far - rng() % 3, kRedo);
    }
  }
  return out;
}

// As the journal has them: Ctrl-Z and Ctrl-Y are commands, not characters.
Keys journaled(const Keys& keys) {
  Keys out;
  for (const std::string& k : keys) out.push_back(keys::commandOf(k));
  return out;
}

Outcome playWith(const Keys& keys, bool file, bool checkpoints, bool asReplay) {
  ProgramRun run(asReplay ? Keys{} : keys, file);
  run.checkpoints = checkpoints;
  if (!asReplay) return run.play();
  JournalContents contents;
  contents.keys = journaled(keys);
  return run.play(nullptr, &contents);
}

TEST(UndoCheckpoints, TakingBackFromACheckpointGivesWhatRebuildingFromTheFirstKeyGives) {
  size_t restored = 0, takenBackFar = 0;
  for (unsigned seed = 1; seed <= 24; ++seed) {
    const Keys keys = withTakingBack(evening(seed, 30 + static_cast<int>(seed % 5) * 15), seed);
    for (bool file : {true, false})
      for (bool asReplay : {false, true}) {
        SCOPED_TRACE("stream " + std::to_string(seed) + (file ? ", a file" : ", paper") +
                     (asReplay ? ", replayed from its journal" : ", played"));
        Outcome rebuilt = playWith(keys, file, false, asReplay);
        Outcome restoredRun = playWith(keys, file, true, asReplay);
        EXPECT_EQ(restoredRun, rebuilt);
        EXPECT_EQ(restoredRun.standing, rebuilt.standing);
        EXPECT_EQ(rebuilt.restored, 0u);
        restored += restoredRun.restored;
      }
    for (size_t i = 0; i + 40 < keys.size(); ++i)
      if (keys[i] == kUndo && keys[i + 39] == kUndo) ++takenBackFar;
  }
  // The streams must have reached what the test is about: many rebuilds from
  // checkpoints, some of them runs back past the recent ones.
  EXPECT_GT(restored, 500u);
  EXPECT_GT(takenBackFar, 0u);
}

// Counts the entry points the program passes.
class CountingTerminal : public UndoableTerminal {
 public:
  using UndoableTerminal::UndoableTerminal;
  void entryPoint() override {
    ++passed;
    UndoableTerminal::entryPoint();
  }
  size_t passed = 0;
};

TEST(UndoCheckpoints, AnEveningKeepsOnlyAFewCopiesOfItsState) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("stream " + std::to_string(seed));
    ProgramRun run(evening(seed, 400));
    JournaledPrinterDevice record(run.device, nullptr, 0, false);
    JournaledClock clock(run.clock, nullptr);
    JournaledTerminal terminal(run.backend, nullptr, {}, &record);
    CountingTerminal undoable(terminal, &record);
    UndoableBattle battle(undoable, clock, record);
    EXPECT_THROW(battle.play(), KeysExhausted);
    ASSERT_GT(undoable.passed, UndoableTerminal::kRecent);
    EXPECT_LE(battle.checkpointsHeld(), UndoableTerminal::kRecent + undoable.passed / UndoableTerminal::kSparse + 1);
    EXPECT_GE(battle.checkpointsHeld(), UndoableTerminal::kRecent);
  }
}

}  // namespace checkpointed

}  // namespace
}  // namespace tarnwick
