// Journals built to be hostile, or grown huge by accident: each is judged by
// what it holds, in a bounded amount of memory whatever its size, and what
// it holds is shown on standard error only as a short, printable excerpt.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <variant>

#include "journal/journal_folder.h"
#include "journal/journal_format.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "journal_test_folder.h"
#include "memory_probe.h"
#include "system/file_descriptor.h"
#include "terminal/command_keys.h"
#include "terminal/keys.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using Kind = JournalProblem::Kind;
using journal::encodeLine;

// Writes journals into a test folder and checks what the reader, the writer and pruning make of
// them. The huge ones are mostly hole, and the calls that meet them run inside a probe that
// reports how far peak memory grew. The tests around the line and record limits write every byte
// instead, since there the exact count decides between a sound journal and a refused one.
constexpr uint64_t kGiB = uint64_t{1} << 30;
// Far more than a journal needs, far less than any of these files.
constexpr int64_t kMemoryBound = 32 << 20;

const std::string kHead = encodeLine("tarnwick-journal 1.0.0") + encodeLine("options 80 - file 78") +
                          encodeLine("printer file 78 0");
// The leading line end closes the line that the hole makes, so that the last record stands on a
// line of its own.
const std::string kFinished = "\n" + encodeLine("finished");

// One journal and the refusal it must get; `says` is the text after the path in the problem's
// line, compared whole.
struct HostileCase {
  const char* name;
  std::string head;
  uint64_t size;  // with a hole after the head; 0 for the head alone
  std::string tail;
  Kind kind;
  const char* says;
};

// GoogleTest finds this by its name and prints a failing case with it, so a report shows the
// case's name and not a head of megabytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// The line of blanks has a check that holds, so its length alone must refuse it. In the last case
// the string is split after \x9b because a hex escape takes in every hex digit that follows, and
// "31" would become part of it.
const HostileCase kHostileCases[] = {
    {"NothingButAHole", "", 100 * kGiB, "", Kind::Damaged, "not a tarnwick journal"},
    {"SoundHeadThenAHole", kHead, 100 * kGiB, "", Kind::Damaged, "damaged at line 4 (longer than any record)"},
    {"SoundHeadAHoleAndAFinishedEnd", kHead, 4 * kGiB, kFinished, Kind::Damaged,
     "damaged at line 4 (longer than any record)"},
    {"KeyLineOfBlanksWithASoundCheck", kHead + encodeLine("key" + std::string(16 << 20, ' ')), 0, "", Kind::Damaged,
     "damaged at line 4 (longer than any record)"},
    {"HugeVersionLine", encodeLine("tarnwick-journal " + std::string(1 << 20, '9')), 100 * kGiB, "", Kind::Damaged,
     "not a tarnwick journal"},
    {"OtherVersionOfEscapes",
     encodeLine("tarnwick-journal \x1b[2J\x9b"
                "31m" +
                std::string(50, 'v')),
     0, "", Kind::OtherVersion, "written by tarnwick ?[2J?31mvvvvvvvvvvvvvvvvvvvvvvvv..., this is tarnwick 1.0.0"},
};

class HostileJournalTest : public JournalFolderTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileJournalTest, IsRefusedInBoundedMemoryWithAShortLine) {
  const HostileCase& c = GetParam();
  const std::string path = this->path("20240101-000000-1-1.journal");
  if (c.size == 0) {
    writeBytes(path, c.head + c.tail);
  } else {
    writeSparse(path, c.head, c.size, c.tail);
  }
  // Refusing a journal must leave the folder as it was, so its listing is taken before both
  // readings and compared after them.
  const auto before = listing(dir_);

  for (bool search : {false, true}) {
    SCOPED_TRACE(search ? "searching the folder" : "reading the journal named");
    std::optional<int64_t> growth = peakMemoryGrowth([&] {
      auto r = search ? findJournalToResume(dir_.string(), kVersion) : readJournal(path, kVersion);
      const auto* p = std::get_if<JournalProblem>(&r);
      if (p == nullptr || p->kind != c.kind || p->line != "tarnwick: " + path + ": " + c.says) {
        ADD_FAILURE() << describe(r);
        // ADD_FAILURE records the mismatch but lets the callback go on; the throw ends it, and the
        // assertion below takes a missing growth as a wrong answer.
        throw std::runtime_error("wrong answer");
      }
    });
    ASSERT_TRUE(growth.has_value()) << "the reading failed or gave the wrong answer";
    EXPECT_LT(*growth, kMemoryBound);
  }
  EXPECT_EQ(listing(dir_), before);
}

INSTANTIATE_TEST_SUITE_P(Journals, HostileJournalTest, ::testing::ValuesIn(kHostileCases));

// A sound printer record exactly `length` bytes long, "\n" not counted:
// its offset takes two digits or three, so that its hex target is whole.
std::string printerLineOf(size_t length) {
  // The 9 is the blank and eight-character check that end a line. For length 100, 75 places are
  // left beside a two-digit offset, an odd number, so the offset is "100" and 74 digits remain;
  // for 101 it is "10" with 76. The length must be at least 25, or the unsigned subtraction wraps.
  const std::string offset = (length - std::string("printer file  10").size() - 9) % 2 == 0 ? "10" : "100";
  const size_t digits = length - std::string("printer file  ").size() - offset.size() - 9;
  return encodeLine("printer file " + std::string(digits, '6') + ' ' + offset);
}

TEST_F(JournalFolderTest, AFileReadsAsItsBytesDoWithLinesAcrossEveryRead) {
  std::string keys;
  // Even turns give times and odd ones keys, so each copy of this text holds 20000 lines but only
  // 10000 keys.
  for (int i = 0; i < 20000; ++i) keys += encodeLine(i % 2 ? "key 61" : "time 01:02:03.04");
  const std::string longest = printerLineOf(journal::kMaxLineLength);
  // Checks the builder first: were the line a byte off, the cases below would miss the limit they
  // are meant to touch.
  ASSERT_EQ(longest.size(), journal::kMaxLineLength + 1);
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;  // "" when it reads as sound
    size_t keys = 0;
  };
  // The refused line is number 20004: three of the head, 20000 short ones, then itself. The first
  // case ends in a cut "key 6", which adds no key to its 20000. In the last, the longest line
  // lacks its line end and must count as torn, not as too long.
  const Case cases[] = {
      {"the longest line between many short ones", kHead + keys + longest + keys + "key 6", "", 20000},
      {"a line one byte longer", kHead + keys + printerLineOf(journal::kMaxLineLength + 1) + keys,
       "damaged at line 20004 (longer than any record)"},
      {"a torn tail as long as the longest line", kHead + keys + longest.substr(0, longest.size() - 1), "", 10000},
  };
  const std::string path = this->path("20240101-000000-1-1.journal");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(path, c.bytes);
    JournalReading fromMemory = parseJournal(c.bytes, path, kVersion);
    auto fromFile = readJournal(path, kVersion);
    // Both readings must hold the same alternative before either is taken apart, as std::get
    // throws on the wrong one.
    ASSERT_EQ(fromFile.index(), fromMemory.result.index()) << describe(fromFile);
    if (const auto* p = std::get_if<JournalProblem>(&fromFile)) {
      EXPECT_EQ(p->line, "tarnwick: " + path + ": " + c.says);
      EXPECT_EQ(p->line, std::get<JournalProblem>(fromMemory.result).line);
      continue;
    }
    // Reached only by journals that read as sound, so a case that expected a refusal fails here.
    EXPECT_STREQ(c.says, "");
    const auto& a = std::get<JournalContents>(fromFile);
    const auto& b = std::get<JournalContents>(fromMemory.result);
    EXPECT_EQ(a.keys, b.keys);
    EXPECT_EQ(a.keys.size(), c.keys);
    EXPECT_EQ(a.times.size(), b.times.size());
    EXPECT_EQ(a.destinations.size(), b.destinations.size());
    // The length up to which the journal is sound must not depend on how the bytes were split
    // between reads.
    EXPECT_EQ(a.validLength, b.validLength);
    EXPECT_TRUE(a.tornTail);
    EXPECT_EQ(a.tornTail, b.tornTail);
  }
}

TEST_F(JournalFolderTest, AJournalOfMoreKeysThanAnyBattleIsRefused) {
  const std::string key = encodeLine("key 61");
  std::string bytes = kHead;
  // With the printer record, one more than are kept.
  bytes.reserve(kHead.size() + kMaxKeptRecords * key.size());
  for (size_t i = 0; i < kMaxKeptRecords; ++i) bytes += key;
  const std::string path = this->path("20240101-000000-1-1.journal");
  writeBytes(path, bytes);
  // clear() alone would keep the capacity; the text of millions of keys is given back before the
  // reader builds its own.
  bytes.clear();
  bytes.shrink_to_fit();
  auto r = readJournal(path, kVersion);
  const auto* p = std::get_if<JournalProblem>(&r);
  ASSERT_NE(p, nullptr) << describe(r);
  // Key n stands on line n + 3, so the line named is that of the very last key, the first record
  // over the limit.
  EXPECT_EQ(p->line, "tarnwick: " + path + ": damaged at line " + std::to_string(kMaxKeptRecords + 3) +
                         " (more records than a battle's journal holds)");
}

// A paste of megabytes into a name entry journals a key for each byte: the
// writer writes none beyond what the reader takes. Shown at a low limit,
// which the reader and the writer are given alike; the reader's refusal at
// the real one is shown above.
TEST_F(JournalFolderTest, TheWriterStopsWhereTheReaderDoes) {
  constexpr size_t kLimit = 1000;
  const std::string path = this->path("20240101-000000-1-1.journal");
  // Each record the reader counts against the limit, as the writer must.
  struct Kept {
    const char* name;
    void (*write)(JournalWriter&);
    std::string key;  // as the reader gives it back
  };
  const Kept kinds[] = {
      {"key", [](JournalWriter& w) { w.key("b"); }, "b"},
      {"view", [](JournalWriter& w) { w.outlook(); }, keys::special(keys::kOutlook)},
  };
  for (const Kept& kind : kinds) {
    SCOPED_TRACE(kind.name);
    {
      // With the printer record, one fewer records than are kept.
      const std::string key = encodeLine("key 61");
      std::string bytes = kHead;
      for (size_t i = 0; i + 2 < kLimit; ++i) bytes += key;
      writeBytes(path, bytes);
    }
    std::unique_ptr<JournalWriter> writer;
    {
      FileDescriptor held;
      auto read = takeJournal(path, kVersion, held, kLimit);
      ASSERT_TRUE(std::holds_alternative<JournalContents>(read.result)) << describe(read.result);
      ASSERT_EQ(std::get<JournalContents>(read.result).keys.size(), kLimit - 2);
      writer = JournalWriter::reopen(std::get<JournalContents>(read.result), std::move(held), kLimit);
    }
    kind.write(*writer);  // the last record a journal keeps
    ASSERT_FALSE(writer->failed()) << writer->failure();
    {
      FileDescriptor fd(::open(path.c_str(), O_RDONLY));
      JournalReading full = parseJournalFile(fd.get(), path, kVersion, kLimit);
      const auto* c = std::get_if<JournalContents>(&full.result);
      ASSERT_NE(c, nullptr) << describe(full.result);
      EXPECT_EQ(c->keys.size() + c->destinations.size(), kLimit);
      EXPECT_EQ(c->keys.back(), kind.key);
    }
    kind.write(*writer);
    EXPECT_TRUE(writer->failed());
    EXPECT_NE(writer->failure().find("it holds as many keys as a journal may (1000)"), std::string::npos)
        << writer->failure();
    EXPECT_FALSE(fs::exists(path)) << "a journal that stops short would resume an earlier point: it goes";
  }
}

// The campaign's facts are held to the limit too, or a journal of nothing
// else would cost memory without bound.
TEST_F(JournalFolderTest, CampaignFactsBeyondTheLimitAreDamage) {
  constexpr size_t kLimit = 1000;
  const std::string path = this->path("20240101-000000-1-1.journal");
  const std::string fact = encodeLine("campaign " + journal::hex("recall 1 0 -"));
  std::string bytes = kHead;
  for (size_t i = 0; i <= kLimit; ++i) bytes += fact;
  writeBytes(path, bytes);
  FileDescriptor fd(::open(path.c_str(), O_RDONLY));
  JournalReading read = parseJournalFile(fd.get(), path, kVersion, kLimit);
  const auto* p = std::get_if<JournalProblem>(&read.result);
  ASSERT_NE(p, nullptr) << describe(read.result);
  EXPECT_NE(p->line.find("more records than a battle's journal holds"), std::string::npos) << p->line;
}

TEST_F(JournalFolderTest, PruningReadsOnlyTheEndsOfAHugeJournal) {
  const std::string finished = path("20240101-000000-1-1.journal");
  const std::string unfinished = path("20240101-000000-1-2.journal");
  const std::string held = path("20240101-000000-1-3.journal");
  // Read in full, such a journal is refused as damaged at its hole; pruning must still take it as
  // finished from its end.
  writeSparse(finished, kHead, 100 * kGiB, kFinished);
  writeSparse(unfinished, kHead, 100 * kGiB, "\n" + encodeLine("key 61"));
  writeBytes(held, kHead + encodeLine("finished"));
  FileDescriptor holder(::open(held.c_str(), O_RDONLY));
  // The lock belongs to this opening of the file, so it stands against any other opening, even in
  // the same process, until `holder` closes. This journal is finished too, so the lock is what
  // must keep it.
  ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);

  std::optional<int64_t> growth = peakMemoryGrowth([&] { pruneFinishedJournals(dir_.string(), kVersion, 0); });
  ASSERT_TRUE(growth.has_value()) << "pruning failed";
  EXPECT_LT(*growth, kMemoryBound);
  // A set, because a directory is listed in no particular order.
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.insert(entry.path().string());
  EXPECT_EQ(left, (std::set<std::string>{unfinished, held})) << "the finished one goes, whatever its size; "
                                                                "the unfinished one and the held one stay";
}

}  // namespace
}  // namespace tarnwick
