// Reading a journal back: a line torn by a kill is passed over, anything
// else that is wrong is reported in one line naming the journal, and a
// reading never changes the folder.
#include "journal/journal_reader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "journal/journal_folder.h"
#include "journal/journal_format.h"
#include "journal/journal_writer.h"
#include "journal_test_folder.h"
#include "system/file_descriptor.h"
#include "terminal/command_keys.h"
#include "terminal/keys.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using Kind = JournalProblem::Kind;

class JournalReaderTest : public JournalFolderTest {
 protected:
  // A run that typed "abc", read a time and got as far as a delivery; then,
  // as its last line, another time of day.
  std::string writeJournal() {
    // The journal has nine lines, and the tests below count on it: 1 header, 2 options, 3 printer,
    // 4 to 6 the keys, 7 the first time, 8 the delivery of 7, and 9 the last time.
    JournalOptions options;
    options.printerTarget = "record.txt";
    auto writer = JournalWriter::create(dir_.string(), kVersion, options);
    for (const char* key : {"a", "b", "c"}) writer->key(key);
    writer->timeOfDay(TimeOfDay{1, 2, 3, 4});
    writer->delivered(7);
    writer->timeOfDay(TimeOfDay{5, 6, 7, 8});
    // The path is copied into the return value before the writer is destroyed, so the caller gets
    // a closed journal it may read or rewrite.
    return writer->path();
  }

  static JournalProblem problemOf(const std::variant<JournalContents, JournalProblem>& r) {
    EXPECT_TRUE(std::holds_alternative<JournalProblem>(r)) << describe(r);
    return std::holds_alternative<JournalProblem>(r) ? std::get<JournalProblem>(r) : JournalProblem{Kind::Missing, ""};
  }
};

TEST_F(JournalReaderTest, ATornLastLineIsPassedOverWhereverItWasCut) {
  const std::string path = writeJournal();
  const std::string whole = fileBytes(path);
  const size_t lastLine = whole.rfind('\n', whole.size() - 2) + 1;
  for (size_t cut = lastLine; cut < whole.size(); ++cut) {
    writeBytes(path, whole.substr(0, cut));
    auto read = readJournal(path, kVersion);
    const auto* c = std::get_if<JournalContents>(&read);
    ASSERT_NE(c, nullptr) << "cut at " << cut << ": " << describe(read);
    EXPECT_EQ(c->keys, (std::vector<std::string>{"a", "b", "c"})) << cut;
    EXPECT_EQ(c->times.size(), 1u) << cut;
    EXPECT_EQ(c->destinations.back().delivered, std::optional<uint64_t>(7)) << cut;
    EXPECT_EQ(c->tornTail, cut > lastLine) << cut;
    // The valid length stays at the start of the torn line however much of that line survived,
    // because a resume cuts the file there.
    EXPECT_EQ(c->validLength, lastLine) << cut;
  }
}

TEST_F(JournalReaderTest, ResumingCutsTheTornLineAndJournalsOnAfterIt) {
  const std::string path = writeJournal();
  const std::string whole = fileBytes(path);
  const size_t lastLine = whole.rfind('\n', whole.size() - 2) + 1;
  // Six bytes of the last line are left, "time 0", with no newline.
  writeBytes(path, whole.substr(0, lastLine + 6));

  auto read = readJournal(path, kVersion);
  ASSERT_TRUE(std::holds_alternative<JournalContents>(read)) << describe(read);
  {
    // The contents just read carry the path and the valid length, so the writer can cut the torn
    // bytes before it adds anything. Otherwise the next record would join them in one damaged
    // line.
    auto writer = JournalWriter::reopen(std::get<JournalContents>(read));
    writer->key("d");
    writer->timeOfDay(TimeOfDay{9, 9, 9, 9});
    writer->delivered(9);
  }
  // The sound lines stay byte for byte, then comes a resumed record, then the new ones. The 0
  // after "delivered 9" is the count of keys taken, which this run did not set.
  EXPECT_EQ(fileBytes(path), whole.substr(0, lastLine) + journal::encodeLine("resumed") +
                                 journal::encodeLine("key 64") + journal::encodeLine("time 09:09:09.09") +
                                 journal::encodeLine("delivered 9 0"));
  auto again = readJournal(path, kVersion);
  const auto* c = std::get_if<JournalContents>(&again);
  ASSERT_NE(c, nullptr) << describe(again);
  EXPECT_EQ(c->keys, (std::vector<std::string>{"a", "b", "c", "d"}));
  // The times are 01:02:03.04 from the first run and the new 09:09:09.09; the torn 05:06:07.08 is
  // gone.
  ASSERT_EQ(c->times.size(), 2u);
  EXPECT_EQ(c->times[1].hundredths, 9);
  EXPECT_EQ(c->destinations.back().delivered, std::optional<uint64_t>(9));
  EXPECT_FALSE(c->tornTail);
}

// A change made to a sound journal's lines (numbered from 1), and how it reads.
struct DamageCase {
  const char* name;
  // The lines keep their newlines, and line n of a message is l[n - 1] here. The lambdas capture
  // nothing, so they convert to this plain function pointer.
  void (*alter)(std::vector<std::string>& lines);
  Kind kind;
  const char* says;   // part of the problem's line
  bool blocksResume;  // whether findJournalToResume reports it or passes over it
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// Gives the body a sound check and a newline, so the reader gets past the check to the fault that
// the case is about.
std::string line(const char* body) { return journal::encodeLine(body); }

const DamageCase kDamageCases[] = {
    {"FlippedByteInAMiddleLine", [](auto& l) { l[4][5] ^= 0x04; }, Kind::Damaged, "damaged at line 5 (check sum", true},
    {"FlippedByteInACheck", [](auto& l) { l[3][l[3].size() - 3] ^= 0x01; }, Kind::Damaged,
     "damaged at line 4 (check sum", true},
    {"UnknownRecord", [](auto& l) { l.insert(l.begin() + 4, line("shout 61")); }, Kind::Damaged,
     "damaged at line 5 (unknown record)", true},
    {"RecordsAfterFinished", [](auto& l) { l.push_back(line("finished")), l.push_back(line("key 63")); }, Kind::Damaged,
     "damaged at line 11 (record after the finished record)", true},
    {"WrongHeader", [](auto& l) { l[0] = line("tarnwick-diary 1.0.0"); }, Kind::Damaged, "not a tarnwick journal",
     true},
    {"HeaderWithoutVersion", [](auto& l) { l[0] = line("tarnwick-journal"); }, Kind::Damaged,
     "damaged at line 1 (no version)", true},
    {"HeaderWithAnEmptyVersion", [](auto& l) { l[0] = line("tarnwick-journal "); }, Kind::Damaged,
     "damaged at line 1 (no version)", true},
    {"HeaderFailsItsCheck", [](auto& l) { l[0][17] = '2'; }, Kind::Damaged, "damaged at line 1 (check sum", true},
    {"OptionsMissing", [](auto& l) { l.erase(l.begin() + 1); }, Kind::Damaged,
     "damaged at line 2 (the options should come here)", true},
    {"OptionsTwice", [](auto& l) { l.push_back(l[1]); }, Kind::Damaged, "damaged at line 10 (options record out", true},
    {"FirstPrinterNotFromTheStart", [](auto& l) { l[2] = line("printer file 78 5"); }, Kind::Damaged,
     "damaged at line 3 (the first printer record must start at 0)", true},
    {"KeyOfThreeBytes", [](auto& l) { l[3] = line("key 616263"); }, Kind::Damaged, "damaged at line 4 (malformed key",
     true},
    {"TwoByteKeyNotLedByNul", [](auto& l) { l[3] = line("key 614f"); }, Kind::Damaged,
     "damaged at line 4 (malformed key", true},
    {"UppercaseHex", [](auto& l) { l[3] = line("key 4F"); }, Kind::Damaged, "damaged at line 4 (malformed key", true},
    {"TimeThatDoesNotExist", [](auto& l) { l[6] = line("time 24:00:00.00"); }, Kind::Damaged,
     "damaged at line 7 (malformed time", true},
    {"DeliveredGoingBackwards", [](auto& l) { l.push_back(line("delivered 6")); }, Kind::Damaged,
     "damaged at line 10 (delivered record goes backwards)", true},
    {"UndeliveredBeyondDelivered", [](auto& l) { l.push_back(line("undelivered 900")); }, Kind::Damaged,
     "damaged at line 10 (undelivered record beyond what was delivered)", true},
    {"WithdrawnBeyondDelivered", [](auto& l) { l.push_back(line("withdrawn 8")); }, Kind::Damaged,
     "damaged at line 10 (withdrawn record beyond what was delivered)", true},
    {"CutBeyondDelivered", [](auto& l) { l.push_back(line("cut 8")); }, Kind::Damaged,
     "damaged at line 10 (cut record beyond what was delivered)", true},
    {"MoreKeysTakenThanJournaled", [](auto& l) { l.push_back(line("delivered 9 99")); }, Kind::Damaged,
     "damaged at line 10 (malformed delivered", true},
    {"UndoWithAField", [](auto& l) { l.push_back(line("undo 1a")); }, Kind::Damaged,
     "damaged at line 10 (malformed undo record)", true},
    {"OpenedBelowTheLastDelivery", [](auto& l) { l.push_back(line("opened 0 1 1 6")); }, Kind::Damaged,
     "damaged at line 10 (opened record goes backwards)", true},
    {"DeliveredBelowTheLastOpening",
     [](auto& l) { l.push_back(line("opened 0 1 1 20")), l.push_back(line("delivered 15")); }, Kind::Damaged,
     "damaged at line 11 (delivered record goes backwards)", true},
    {"OpenedWithAnOffsetThatIsNoNumber", [](auto& l) { l.push_back(line("opened 0 1 1 -8")); }, Kind::Damaged,
     "damaged at line 10 (malformed opened", true},
    {"CarriageReturnAddedToALine", [](auto& l) { l[3].insert(l[3].size() - 1, "\r"); }, Kind::Damaged,
     "damaged at line 4 (check sum", true},
    {"EmptyLine", [](auto& l) { l.insert(l.begin() + 3, "\n"); }, Kind::Damaged, "damaged at line 4 (check sum", true},
    {"ExtraFieldInARecord", [](auto& l) { l[7] = line("delivered 7 8"); }, Kind::Damaged,
     "damaged at line 8 (malformed delivered", true},
    {"OtherVersion", [](auto& l) { l[0] = line("tarnwick-journal 0.9.0"); }, Kind::OtherVersion,
     "written by tarnwick 0.9.0, this is tarnwick 1.0.0", true},
    {"OtherVersionFinished", [](auto& l) { l[0] = line("tarnwick-journal 2.0"), l.push_back(line("finished")); },
     Kind::OtherVersion, "written by tarnwick 2.0, this is tarnwick 1.0.0", false},
    {"CutInsideTheHead", [](auto& l) { l.resize(2), l[1].resize(10); }, Kind::Damaged,
     "cut off before its first records", false},
    {"Empty", [](auto& l) { l.clear(); }, Kind::Damaged, "empty journal", false},
};

// The first base gives the folder and writeJournal, the second the case to apply.
class JournalDamageTest : public JournalReaderTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(JournalDamageTest, IsReportedInOneLineAndChangesNothing) {
  const DamageCase& c = GetParam();
  const std::string path = writeJournal();
  std::vector<std::string> lines;
  const std::string whole = fileBytes(path);
  // Splits the file into lines that keep their "\n", so that joining them again gives the same
  // bytes except where the case changed something.
  for (size_t pos = 0, end; (end = whole.find('\n', pos)) != std::string::npos; pos = end + 1) {
    lines.push_back(whole.substr(pos, end + 1 - pos));
  }
  // The indexes in the table hold only for these nine lines, so a change in what the writer puts
  // out must stop the test here.
  ASSERT_EQ(lines.size(), 9u);
  c.alter(lines);
  std::string altered;
  for (const std::string& l : lines) altered += l;
  writeBytes(path, altered);

  // Taken after the altered file is written and compared after both the reading and the search, so
  // a change made by either would show.
  const auto before = listing(dir_);
  JournalProblem p = problemOf(readJournal(path, kVersion));
  EXPECT_EQ(p.kind, c.kind);
  EXPECT_EQ(p.line.rfind("tarnwick: " + path + ": ", 0), 0u) << p.line;
  EXPECT_NE(p.line.find(c.says), std::string::npos) << p.line;
  // A journal's content must not break the report into two lines.
  EXPECT_EQ(p.line.find('\n'), std::string::npos);

  // The altered journal is the only one in the folder. The search must either report it in the
  // very words of the direct reading or pass over it, which leaves nothing to resume.
  auto found = findJournalToResume(dir_.string(), kVersion);
  if (c.blocksResume) {
    JournalProblem f = problemOf(found);
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(f.line, p.line);
  } else {
    EXPECT_EQ(problemOf(found).kind, Kind::NothingToResume);
  }
  EXPECT_EQ(listing(dir_), before);
}

INSTANTIATE_TEST_SUITE_P(Journals, JournalDamageTest, ::testing::ValuesIn(kDamageCases));

// Ctrl-Z and Ctrl-Y come back among the keys, in their places, as the
// commands they were; a withdrawal sets the record back, and the record
// then goes on from there.
TEST_F(JournalReaderTest, UndoRedoAndWithdrawalsReadBackInTheirPlaces) {
  JournalOptions options;
  options.printerTarget = "record.txt";
  auto writer = JournalWriter::create(dir_.string(), kVersion, options);
  writer->key("a");
  writer->delivered(70);
  writer->opened(100, 1, 1, 80);  // a file of 100 bytes holding the stream up to 80
  writer->undo();
  writer->key("\x1a");  // a Ctrl-Z journaled before it took anything back
  // This takes the record back from 80 to 40. The delivery of 60 below is then a step forward,
  // where against 80 it would go backwards.
  writer->withdrawn(40);
  writer->redo();
  writer->delivered(60);
  const std::string path = writer->path();
  writer.reset();  // lets go of the lock
  auto read = readJournal(path, kVersion);
  ASSERT_TRUE(std::holds_alternative<JournalContents>(read)) << describe(read);
  const JournalContents& c = std::get<JournalContents>(read);
  // The undo command and the raw Ctrl-Z byte must read back as two different keys, or a resume
  // would replay one as the other.
  const std::vector<std::string> keys = {"a", keys::special(keys::kUndo), "\x1a", keys::special(keys::kRedo)};
  EXPECT_EQ(c.keys, keys);
  ASSERT_EQ(c.destinations.size(), 1u);
  // The last delivery counts from the withdrawal, so it is 60 and not the 70 or 80 from before.
  EXPECT_EQ(c.destinations[0].delivered, 60u);
  // Cut back to 40, the file's size stands for the stream 40 less.
  EXPECT_EQ(c.destinations[0].openedAt, std::optional<uint64_t>(40));
  // The opening said 100 bytes at offset 80. Withdrawing to 40 takes 40 off both, so the size is
  // 60 at offset 40; the delivery of 60 that follows moves neither.
  EXPECT_EQ(c.destinations[0].startSize, std::optional<int64_t>(60));
}

// Each delivery fact comes back with the keys the program had taken when it
// was journaled (keys are journaled ahead of it); one of an earlier version
// with the keys journaled before it. A run of counts at one key is one fact.
TEST_F(JournalReaderTest, DeliveryFactsReadBackWithTheKeysTakenByThen) {
  using Kind = DeliveryEvent::Kind;
  JournalOptions options;
  options.printerTarget = "record.txt";
  auto writer = JournalWriter::create(dir_.string(), kVersion, options);
  // The three keys are journaled before any fact, so the order of the lines cannot tell how many
  // were taken at each one; keysTaken has to say it.
  for (const char* k : {"a", "b", "c"}) writer->key(k);
  // Sets the count that goes with the facts written from here on, until the next call.
  writer->keysTaken(1);
  writer->opened(0, 1, 1, 0);
  for (uint64_t d = 1; d <= 5; ++d) writer->delivered(d);
  writer->keysTaken(3);
  writer->cut(2);
  writer->withdrawn(2);
  writer->withdrawal(1);
  writer->withdrawal(2);
  const std::string path = writer->path();
  writer.reset();
  // This record has no second field, as in the earlier form, so it gets the three keys journaled
  // before it. Its 4 is sound because the withdrawal had set the count back to 2.
  std::string old = fileBytes(path) + line("delivered 4");
  writeBytes(path, old);
  auto read = readJournal(path, kVersion);
  ASSERT_TRUE(std::holds_alternative<JournalContents>(read)) << describe(read);
  const std::vector<DeliveryEvent>& facts = std::get<JournalContents>(read).deliveries;
  struct Fact {
    Kind kind;
    uint64_t offset, keys;
  };
  // Deliveries 1 to 5 at one key fold into a single fact with the last count, 5, and withdrawals 1
  // and 2 fold into one with 2. The first fact comes from the printer record in the head, before
  // any key.
  const std::vector<Fact> expected = {{Kind::Printer, 0, 0},  {Kind::Opened, 0, 1},    {Kind::Delivered, 5, 1},
                                      {Kind::Cut, 2, 3},      {Kind::Withdrawn, 2, 3}, {Kind::Withdrawal, 2, 3},
                                      {Kind::Delivered, 4, 3}};
  // The loop indexes both lists by the same number, so a different length has to end the test
  // first.
  ASSERT_EQ(facts.size(), expected.size());
  for (size_t i = 0; i < facts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(facts[i].kind, expected[i].kind);
    EXPECT_EQ(facts[i].offset, expected[i].offset);
    EXPECT_EQ(facts[i].keysTaken, expected[i].keys);
  }
}

// Journals written before a file became its own witness: one `opened` of
// four fields for each destination (the first counts, its size is where our
// bytes begin) and a `delivered` for every byte. They still resume.
TEST_F(JournalReaderTest, AJournalOfTheEarlierFormStillReads) {
  // Written by hand, because the writer now gives an opened record a fourth number and a delivered
  // record a second.
  std::string bytes = line("tarnwick-journal 1.0.0") + line("options 80 - file 72") + line("printer file 72 0") +
                      line("key 79") + line("opened 10 2049 77");
  for (int d = 1; d <= 5; ++d) bytes += line(("delivered " + std::to_string(d)).c_str());
  // The second opening finds 15 bytes: the 10 from before and the 5 delivered since. The
  // undelivered record then takes the count of 6 back to 5.
  bytes += line("resumed") + line("opened 15 2049 77") + line("delivered 6") + line("undelivered 5");
  const fs::path path = dir_ / "20260101-000000-1-1.journal";
  writeBytes(path, bytes);
  ::chmod(path.c_str(), 0600);
  auto read = readJournal(path.string(), kVersion);
  const auto* c = std::get_if<JournalContents>(&read);
  ASSERT_NE(c, nullptr) << describe(read);
  ASSERT_EQ(c->destinations.size(), 1u);
  const JournalDestination& d = c->destinations[0];
  EXPECT_EQ(d.startSize, std::optional<int64_t>(10)) << "the first opening holds where our bytes begin";
  EXPECT_EQ(d.dev, std::optional<uint64_t>(2049));
  EXPECT_EQ(d.ino, std::optional<uint64_t>(77));
  // The earlier opened record does not say which point of the stream its size stands for, so the
  // offset stays empty and is not taken to be 0.
  EXPECT_FALSE(d.openedAt.has_value());
  EXPECT_EQ(d.delivered, std::optional<uint64_t>(5));
  auto writer = JournalWriter::reopen(*c);
  // A count of 4 is below the 5 read back, so it is refused with an exception. The opening that
  // follows is at 5, which is no step back, and is accepted.
  EXPECT_THROW(writer->delivered(4), std::invalid_argument) << "the writer goes on from the journal's count";
  writer->opened(15, 2049, 77, 5);
  EXPECT_FALSE(writer->failed()) << writer->failure();
}

TEST_F(JournalReaderTest, WhatIsNotAJournalFileIsReportedAsSuch) {
  // Opening a fifo for reading normally waits for a writer, and here there is none: a reader that
  // did not allow for this would hang the test.
  ASSERT_EQ(::mkfifo(path("fifo.journal").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder.journal");
  const std::string missing = path("20240101-000000-1-1.journal");
  struct Case {
    std::string path;
    Kind kind;
    std::string line;
  };
  for (const Case& c :
       {Case{missing, Kind::Missing, "tarnwick: " + missing + ": no such journal"},
        Case{path("fifo.journal"), Kind::Unreadable, "tarnwick: " + path("fifo.journal") + ": not a regular file"},
        Case{path("folder.journal"), Kind::Unreadable,
             "tarnwick: " + path("folder.journal") + ": not a regular file"}}) {
    // The listing is taken afresh for each case, so a reading that made the missing file or
    // removed an odd one would show against that case.
    const auto before = listing(dir_);
    JournalProblem p = problemOf(readJournal(c.path, kVersion));
    EXPECT_EQ(p.kind, c.kind) << c.path;
    EXPECT_EQ(p.line, c.line);
    EXPECT_EQ(listing(dir_), before);
  }
}

TEST_F(JournalReaderTest, AReadThatFailsIsReportedAsUnreadable) {
  // Linux lets a directory be opened read-only but fails the read with EISDIR, which gives a
  // dependable read error without a broken disk.
  FileDescriptor folder(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY));
  ASSERT_TRUE(folder.valid());
  // No file of this name exists: the bytes come from the descriptor, and the name only goes into
  // the message.
  JournalReading r = parseJournalFile(folder.get(), "x.journal", kVersion);
  JournalProblem p = problemOf(r.result);
  EXPECT_EQ(p.kind, Kind::Unreadable);
  EXPECT_EQ(p.line, std::string("tarnwick: x.journal: ") + std::strerror(EISDIR));
}

TEST_F(JournalReaderTest, ControlCharactersInAPathCannotBreakTheLine) {
  const std::string odd = path("line\nbreak\x1b[2J.journal");
  JournalProblem p = problemOf(readJournal(odd, kVersion));
  // The newline and the escape byte each become one "?", while the printable "[2J" stays. The file
  // was not created, so the report is that of a missing journal.
  EXPECT_EQ(p.line, "tarnwick: " + path("line?break?[2J.journal") + ": no such journal");
}

}  // namespace
}  // namespace tarnwick
