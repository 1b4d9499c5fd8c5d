#include "replay/journaled_printer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "support/fake_terminal.h"
#include "system/fault.h"

namespace tarnwick {
namespace {

using testing::BufferPrinterDevice;

// A destination that says it is a file of 40 bytes, identity 7:9, or
// (isFile false) a device or pipe.
class FileLikeDevice : public BufferPrinterDevice {
 public:
  explicit FileLikeDevice(bool isFile = true) : isFile_(isFile) {}
  PrinterOpening open() override {
    ++openings;
    return isFile_ ? PrinterOpening{40, 7, 9} : PrinterOpening{-1, 3, 4};
  }
  // What the file holds past `size`, the end of what the journal knows.
  std::optional<std::string> heldPast(uint64_t size, uint64_t dev, uint64_t ino, size_t max) override {
    if (!isFile_ || dev != 7 || ino != 9 || size != 44) return std::nullopt;
    return past.substr(0, max + 1);
  }
  std::string past;
  // A pipe's reader that went away with this many bytes unread.
  uint64_t untaken() const override { return bytes.size() >= failAfter.value_or(~size_t{0}) ? unread : 0; }
  int openings = 0;
  uint64_t unread = 0;

 private:
  bool isFile_;
};

class JournaledPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarnwick-printer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    writer_ = JournalWriter::create(folder_, "test", JournalOptions{80, std::nullopt, false, "/tmp/x"});
  }
  void TearDown() override {
    writer_.reset();
    std::filesystem::remove_all(folder_);
  }
  JournalDestination journaled() {
    auto got = readJournal(writer_->path(), "test");
    // The writer holds the lock: read what it wrote as a resume would after it.
    if (auto* p = std::get_if<JournalProblem>(&got)) {
      EXPECT_EQ(p->kind, JournalProblem::Kind::InUse);
      std::string path = writer_->path();
      writer_.reset();
      got = readJournal(path, "test");
    }
    return std::get<JournalContents>(got).destinations.back();
  }
  void print(JournaledPrinterDevice& d, const std::string& s) {
    for (char c : s) d.send(c);
  }

  std::string folder_;
  std::unique_ptr<JournalWriter> writer_;
};

// A device or a command is counted at every byte it takes; a file, its own
// witness, only at line ends.
TEST_F(JournaledPrinterTest, WritesThroughAndJournalsTheOpeningAndWhatIsTaken) {
  struct Case {
    bool isFile;
    std::optional<int64_t> size;
    std::optional<uint64_t> afterLineEnd, atTheEnd;
  };
  for (const Case& c : {Case{true, 40, 4, 4}, Case{false, -1, 4, 6}}) {
    SCOPED_TRACE(c.isFile ? "file" : "device");
    TearDown();  // a journal of its own for each case
    SetUp();
    FileLikeDevice device(c.isFile);
    JournaledPrinterDevice record(device, writer_.get(), 0, false);
    print(record, "ab\r\n");
    print(record, "cd");
    EXPECT_EQ(device.bytes, "ab\r\ncd");
    EXPECT_EQ(device.openings, 1);
    JournalDestination d = journaled();
    EXPECT_EQ(d.startSize, c.size);
    EXPECT_EQ(d.openedAt, 0u) << "the opening, before the first byte";
    EXPECT_EQ(d.delivered, c.atTheEnd);
  }
}

TEST_F(JournaledPrinterTest, WhatWasDeliveredBeforeIsNotSentAgainAndTheReplayIsHeldBack) {
  FileLikeDevice device(false);
  JournaledPrinterDevice record(device, writer_.get(), 4, true);
  print(record, "abcdefg");  // the replay prints the stream from its start
  EXPECT_EQ(device.bytes, "") << "nothing goes out while the battle is replayed";
  EXPECT_EQ(device.openings, 0) << "not even the opening";
  record.release();
  EXPECT_EQ(device.bytes, "efg");
  print(record, "hi");
  EXPECT_EQ(device.bytes, "efghi");
  EXPECT_EQ(record.streamOffset(), 9u);
  JournalDestination d = journaled();
  EXPECT_EQ(d.openedAt, 4u);
  EXPECT_EQ(d.delivered, 9u);
}

// What the file holds beyond the journal is skipped, and journaled before
// anything more is sent: a second cut must find the journal as far on as
// the file, or the next resume would send those bytes again. Only what the
// record printed there is taken for ours: the rest of the record goes after
// whatever else the file holds.
TEST_F(JournaledPrinterTest, WhatTheFileWitnessesIsSkippedAndJournaledBeforeMoreIsSent) {
  struct Case {
    const char* past;
    uint64_t skipped;
  };
  for (const Case& c :
       {Case{"", 0}, Case{"efg", 3}, Case{"efghij", 6}, Case{"efghijk", 6}, Case{"efX", 2}, Case{"Xefg", 0}}) {
    SCOPED_TRACE(c.past);
    TearDown();  // a journal of its own for each case
    SetUp();
    FileLikeDevice device;
    device.failAfter = 0;  // cut at the first byte sent
    device.past = c.past;
    DeliveryEvent opened{DeliveryEvent::Kind::Opened, 0, 40, 7, 9, 0};
    DeliveryEvent delivered{DeliveryEvent::Kind::Delivered, 4, -1, 0, 0, 0};
    JournaledPrinterDevice record(device, writer_.get(), {opened, delivered}, true);
    print(record, "abcdefghij");
    if (c.skipped == 6) {
      record.release();  // nothing is left to send
    } else {
      EXPECT_THROW(record.release(), Fault);
    }
    EXPECT_EQ(device.bytes, "");
    JournalDestination d = journaled();
    EXPECT_EQ(d.delivered, c.skipped > 0 ? std::optional<uint64_t>(4 + c.skipped) : std::nullopt);
    if (c.skipped < 6) {
      EXPECT_EQ(d.openedAt, 4 + c.skipped);
    }
  }
}

TEST_F(JournaledPrinterTest, AFaultLeavesTheJournalAtTheLastByteTaken) {
  FileLikeDevice device(false);
  device.failAfter = 2;
  device.failWith = FaultKind::OutOfPaper;
  JournaledPrinterDevice record(device, writer_.get(), 0, true);
  print(record, "abcd");
  try {
    record.release();
    FAIL() << "the fault was not raised";
  } catch (const Fault& f) {
    EXPECT_EQ(f.kind(), FaultKind::OutOfPaper);
  }
  EXPECT_EQ(device.bytes, "ab");
  EXPECT_EQ(journaled().delivered, 2u);
}

TEST_F(JournaledPrinterTest, BytesADestinationNeverTookAreStillToBeDelivered) {
  FileLikeDevice device(false);
  device.failAfter = 5;
  device.unread = 3;  // of the five written, the reader took two
  JournaledPrinterDevice record(device, writer_.get(), 1, false);
  EXPECT_THROW(print(record, "abcdefgh"), Fault);
  EXPECT_EQ(record.delivered(), 3u) << "one from before, two taken now";
  EXPECT_EQ(journaled().delivered, 3u);
}

TEST(JournaledPrinterWithoutJournal, StillSkipsAndHolds) {
  BufferPrinterDevice device;
  JournaledPrinterDevice record(device, nullptr, 2, true);
  for (char c : std::string("wxyz")) record.send(c);
  record.release();
  record.release();  // a second time sends nothing more
  EXPECT_EQ(device.bytes, "yz");
}

}  // namespace
}  // namespace tarnwick
