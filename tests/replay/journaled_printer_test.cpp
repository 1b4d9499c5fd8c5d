#include "replay/journaled_printer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "faults/fault.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "support/fake_terminal.h"

namespace tarnwick {
namespace {

using testing::BufferPrinterDevice;

// A destination that says it is a file of 40 bytes, identity 7:9.
class FileLikeDevice : public BufferPrinterDevice {
 public:
  PrinterOpening open() override {
    ++openings;
    return {40, 7, 9};
  }
  // A pipe's reader that went away with this many bytes unread.
  uint64_t untaken() const override { return bytes.size() >= failAfter.value_or(~size_t{0}) ? unread : 0; }
  int openings = 0;
  uint64_t unread = 0;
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

TEST_F(JournaledPrinterTest, WritesThroughAndJournalsTheOpeningAndEachByte) {
  FileLikeDevice device;
  JournaledPrinterDevice record(device, writer_.get(), 0, false);
  print(record, "abc");
  EXPECT_EQ(device.bytes, "abc");
  EXPECT_EQ(device.openings, 1);
  JournalDestination d = journaled();
  EXPECT_EQ(d.startSize, 40);
  EXPECT_EQ(d.dev, 7u);
  EXPECT_EQ(d.ino, 9u);
  EXPECT_EQ(d.delivered, 3u);
}

TEST_F(JournaledPrinterTest, WhatWasDeliveredBeforeIsNotSentAgainAndTheReplayIsHeldBack) {
  FileLikeDevice device;
  JournaledPrinterDevice record(device, writer_.get(), 4, true);
  print(record, "abcdefg");  // the replay prints the stream from its start
  EXPECT_EQ(device.bytes, "") << "nothing goes out while the battle is replayed";
  EXPECT_EQ(device.openings, 0) << "not even the opening";
  record.release();
  EXPECT_EQ(device.bytes, "efg");
  print(record, "hi");
  EXPECT_EQ(device.bytes, "efghi");
  EXPECT_EQ(record.streamOffset(), 9u);
  EXPECT_EQ(journaled().delivered, 9u);
}

TEST_F(JournaledPrinterTest, AFaultLeavesTheJournalAtTheLastByteTaken) {
  FileLikeDevice device;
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
  FileLikeDevice device;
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
