// Delivery across cuts: a battle with a record, its keys typed in bursts
// (journaled at once, as the terminal decodes them, while the program is
// still behind them), Ctrl-Z and Ctrl-Y among them, is cut off at every
// journal line and at every write to the record's destination, resumed
// (to the same destination or a new one) and played on to the end. A
// record file must then hold the record of the answers that stand; paper,
// with its withdrawal lines applied, must read the same whether or not the
// byte sent at the cut and not yet noted went out; and nothing the battle
// did not write (a note appended to the file between the runs) may go.
//
// A cut is made after the fact: the uncut run notes the journal's size at
// every write to the destination, so that any point of it can be set up
// again as a journal cut to that size and a destination holding the writes
// made before.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_driver.h"
#include "battle/battle_record.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "printer/printer.h"
#include "program/undoable_battle.h"
#include "replay/journaled_clock.h"
#include "replay/journaled_printer.h"
#include "replay/journaled_terminal.h"
#include "replay/undoable_terminal.h"
#include "support/fake_terminal.h"
#include "support/delivery_cuts.h"
#include "support/random_battle.h"
#include "terminal/keys.h"

namespace tarnwick {
namespace {

using testing::applyWithdrawals;
using testing::Keys;
using testing::Outcome;
using testing::play;
using testing::recordOf;
using testing::TracedDevice;

const std::string kUndo(1, keys::kCtrlZ);
const std::string kRedo(1, keys::kCtrlY);

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A battle with a record up to its first exchange question.
const Keys kSetUp = {" ", "y", "A",  "\r", "1", "0", "0",  "\r", "c", "c", "y",
                     "m", "B", "\r", "1",  "2", "0", "\r", "i",  "c", "y", "m"};

// Exchanges answered, with Ctrl-Z and Ctrl-Y and other keys among them, in
// bursts of up to a dozen keys.
std::vector<Keys> randomBursts(unsigned seed, size_t count) {
  std::mt19937 rng(seed);
  const Keys answers = {"d", "1", "2", "u", "y", "n", " ", "x", "c", "b", "m", "o", "s", "w", "i"};
  Keys keys = kSetUp;
  while (keys.size() < kSetUp.size() + count) {
    int p = std::uniform_int_distribution<int>(0, 99)(rng);
    if (p < 14) {
      keys.push_back(kUndo);
    } else if (p < 19) {
      keys.push_back(kRedo);
    } else {
      keys.push_back(answers[std::uniform_int_distribution<size_t>(0, answers.size() - 1)(rng)]);
    }
  }
  std::vector<Keys> bursts;
  for (size_t i = 0; i < keys.size();) {
    size_t n = std::uniform_int_distribution<size_t>(1, 12)(rng);
    bursts.emplace_back(keys.begin() + static_cast<std::ptrdiff_t>(i),
                        keys.begin() + static_cast<std::ptrdiff_t>(std::min(keys.size(), i + n)));
    i += n;
  }
  return bursts;
}

Keys flat(const std::vector<Keys>& bursts) {
  Keys out;
  for (const Keys& b : bursts) out.insert(out.end(), b.begin(), b.end());
  return out;
}

struct Scenario {
  const char* name;
  bool file;
  bool newDestination;  // the resume names another destination
  bool note;            // someone appends a note to the file between the runs
  bool newIsFile;       // the new destination is a file, whatever the old one is
};

class DeliveryCuts : public ::testing::TestWithParam<Scenario> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarnwick-cuts-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

const std::string kNote = "NOTE\r\n";

TEST_P(DeliveryCuts, EveryCutResumesToTheRecordOfTheAnswersThatStand) {
  const Scenario& s = GetParam();
  const JournalOptions options{80, std::nullopt, false, "the record"};
  size_t cuts = 0, withdrawnAfterACut = 0, inFlightTheSame = 0, inFlightOtherwise = 0;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("stream " + std::to_string(seed));
    const std::vector<Keys> bursts = randomBursts(seed, 60);
    const Keys keys = flat(bursts);

    // The uncut run, journaled, its writes traced.
    std::string path;
    std::unique_ptr<TracedDevice> traced;
    {
      std::unique_ptr<JournalWriter> writer = JournalWriter::create(folder_, "test", options);
      path = writer->path();
      traced = std::make_unique<TracedDevice>(s.file, "", path);
      play(*traced, writer.get(), nullptr, bursts, 0);
    }
    const std::string journal = fileBytes(path);
    std::filesystem::remove(path);

    // Every point of the run: after each journal line, and after each
    // write to the destination.
    struct Point {
      size_t journalBytes;
      std::string destination;
      bool byteInFlight = false;  // the last byte written, its note not yet
    };
    std::vector<Point> points;
    size_t write = 0;
    for (size_t end = journal.find('\n'); end != std::string::npos; end = journal.find('\n', end + 1)) {
      const size_t lineEnd = end + 1;
      // The writes made before this line was written.
      for (; write < traced->writes.size() && traced->writes[write].journalSize < lineEnd; ++write) {
        points.push_back({traced->writes[write].journalSize, traced->writes[write].after, true});
      }
      points.push_back({lineEnd, write > 0 ? traced->writes[write - 1].after : ""});
    }
    for (; write < traced->writes.size(); ++write)
      points.push_back({journal.size(), traced->writes[write].after, true});

    for (const Point& p : points) {
      const std::string cutPath = folder_ + "/cut.journal";
      { std::ofstream(cutPath, std::ios::binary | std::ios::trunc) << journal.substr(0, p.journalBytes); }
      ::chmod(cutPath.c_str(), 0600);
      auto read = readJournal(cutPath, "test");
      if (auto* problem = std::get_if<JournalProblem>(&read)) {
        // Cut before its first records, or after it finished: nothing to resume.
        ASSERT_TRUE(problem->kind == JournalProblem::Kind::Damaged || problem->kind == JournalProblem::Kind::Finished)
            << problem->line;
        std::filesystem::remove(cutPath);
        continue;
      }
      JournalContents contents = std::get<JournalContents>(read);
      ++cuts;
      std::string held = p.destination;
      if (s.note) held += kNote;
      TracedDevice old(s.file, held);
      TracedDevice fresh(s.file || s.newIsFile, "");
      std::vector<Keys> rest = {Keys(keys.begin() + static_cast<std::ptrdiff_t>(contents.keys.size()), keys.end())};
      Outcome resumed;
      {
        std::unique_ptr<JournalWriter> writer = JournalWriter::reopen(contents);
        resumed = play(s.newDestination ? fresh : old, writer.get(), &contents, rest, contents.times.size(),
                       s.newDestination ? &old : nullptr);
      }
      std::filesystem::remove(cutPath);
      const std::string expected = recordOf(resumed.standing);
      SCOPED_TRACE("cut at journal byte " + std::to_string(p.journalBytes) + " with " +
                   std::to_string(p.destination.size()) + " record bytes out");

      std::string paper = old.bytes + fresh.bytes;
      if (s.note) {
        ASSERT_EQ(old.bytes.substr(p.destination.size(), kNote.size()), kNote) << "the note is never removed";
        paper.erase(p.destination.size(), kNote.size());
      }
      if (s.file && !s.newDestination && !s.note) {
        ASSERT_EQ(paper, expected) << "a record file holds the record of the answers that stand";
        continue;
      }
      if (s.file && s.newDestination && !s.note) {
        // The old file, as the battle left it, gives up the whole record.
        ASSERT_EQ(old.bytes, "") << "the old file keeps nothing of the battle";
        ASSERT_EQ(fresh.bytes, expected) << "the new file holds the record of the answers that stand";
        continue;
      }
      if (paper.find("Withdrawn: ") != std::string::npos) ++withdrawnAfterACut;
      // A byte on paper that the journal does not prove: the one a cut came
      // between sending and noting. Printed again as it was, or otherwise
      // now, it must read the same as not printed.
      if (!s.file && p.byteInFlight) {
        ++(expected.compare(0, p.destination.size(), p.destination) == 0 ? inFlightTheSame : inFlightOtherwise);
      }
      std::optional<std::string> applied = applyWithdrawals(paper);
      ASSERT_TRUE(applied.has_value()) << "a withdrawal line names what the paper does not hold, or characters "
                                          "overprint:\n"
                                       << paper;
      ASSERT_EQ(*applied, expected)
          << "the paper as printed:\n"
          << paper << "\nthe journal's end:\n"
          << journal.substr(0, p.journalBytes).substr(p.journalBytes > 1500 ? p.journalBytes - 1500 : 0);
    }
  }
  EXPECT_GT(cuts, 100u);
  if (!s.file || s.note) {
    EXPECT_GT(withdrawnAfterACut, 0u);
  }
  if (!s.file) {
    EXPECT_GT(inFlightTheSame, 20u) << "cuts with a byte out that the resumed record prints the same";
    EXPECT_GT(inFlightOtherwise, 5u) << "cuts with a byte out where the resumed record goes otherwise";
  }
}

// A battle lost at its second exchange, typed ahead in one burst with that
// exchange taken back and answered otherwise: the defeat line goes out,
// and is withdrawn with the exchange before it.
const Keys kLostThenTakenBack = {" ", "y", "H", "i",   "l",   "l",   "\r",  "9", "0", "\r", "i", "o",
                                 "n", "u", "V", "a",   "l",   "e",   "\r",  "4", "0", "\r", "c", "c",
                                 "y", "m", "d", "1",   "u",   "y",   "x",   "x", "d", "1",  "u", "y",
                                 "x", " ", " ", kUndo, kUndo, kUndo, kUndo, "n", "x", "e"};

std::string wordsOf(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  return std::string(text);
}

TEST(DefeatLineCuts, EveryPartOfTheDefeatLineThatWentOutIsWithdrawnByItsWords) {
  const JournalOptions options{80, std::nullopt, false, "the record"};
  char pattern[] = "/tmp/tarnwick-defeat-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  std::string journal;
  std::vector<TracedDevice::Write> writes;
  {
    std::unique_ptr<JournalWriter> writer = JournalWriter::create(folder, "test", options);
    const std::string path = writer->path();
    TracedDevice traced(false, "", path);
    play(traced, writer.get(), nullptr, {kLostThenTakenBack}, 0);
    writer.reset();
    journal = fileBytes(path);
    writes = traced.writes;
    std::filesystem::remove(path);
  }
  const std::string defeat = "Side 2 is defeated.\r\n";
  const std::string uncut = writes.back().after;
  const size_t at = uncut.find(defeat);
  ASSERT_NE(at, std::string::npos) << uncut;
  ASSERT_NE(uncut.find("Withdrawn: [ 2], Side 2 is defeated.", at), std::string::npos) << uncut;

  struct Cut {
    size_t out;  // of the defeat line's characters on paper
    bool noted;  // the journal notes the last of them, or the cut came before
  };
  std::vector<Cut> table;
  for (size_t out = 1; out <= 20; ++out) table.insert(table.end(), {{out, false}, {out, true}});
  for (const Cut& cut : table) {
    SCOPED_TRACE(std::to_string(cut.out) + " characters out, " + (cut.noted ? "noted" : "the last not noted"));
    auto write = std::find_if(writes.begin(), writes.end(),
                              [&](const TracedDevice::Write& w) { return w.after.size() == at + cut.out; });
    ASSERT_NE(write, writes.end());
    const size_t journalBytes = cut.noted ? journal.find('\n', write->journalSize) + 1 : write->journalSize;
    const std::string cutPath = folder + "/cut.journal";
    { std::ofstream(cutPath, std::ios::binary | std::ios::trunc) << journal.substr(0, journalBytes); }
    ::chmod(cutPath.c_str(), 0600);
    auto read = readJournal(cutPath, "test");
    ASSERT_TRUE(std::holds_alternative<JournalContents>(read));
    JournalContents contents = std::get<JournalContents>(read);
    TracedDevice paper(false, write->after);
    Outcome resumed;
    {
      std::unique_ptr<JournalWriter> writer = JournalWriter::reopen(contents);
      const Keys& keys = kLostThenTakenBack;
      resumed = play(paper, writer.get(), &contents,
                     {Keys(keys.begin() + static_cast<std::ptrdiff_t>(contents.keys.size()), keys.end())},
                     contents.times.size());
    }
    std::filesystem::remove(cutPath);
    // Named by as much of the line as may be out: one character more than
    // the journal notes.
    const size_t mayBeOut = cut.noted ? cut.out + 1 : cut.out;
    const std::string withdrawal = "\r\nWithdrawn: [ 2], " + wordsOf(std::string_view(defeat).substr(0, mayBeOut)) +
                                   "\r\n";
    EXPECT_EQ(paper.bytes.substr(at, cut.out + withdrawal.size()), defeat.substr(0, cut.out) + withdrawal)
        << paper.bytes;
    EXPECT_EQ(testing::applyWithdrawals(paper.bytes), recordOf(resumed.standing)) << paper.bytes;
  }
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Destinations, DeliveryCuts,
                         ::testing::Values(Scenario{"File", true, false, false, false},
                                           Scenario{"Paper", false, false, false, false},
                                           Scenario{"FileThenANewFile", true, true, false, false},
                                           Scenario{"PaperThenNewPaper", false, true, false, false},
                                           Scenario{"PaperThenANewFile", false, true, false, true},
                                           Scenario{"FileWithANoteBetweenTheRuns", true, false, true, false},
                                           Scenario{"FileWithANoteThenANewFile", true, true, true, false}),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

}  // namespace
}  // namespace tarnwick
