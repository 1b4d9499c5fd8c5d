#include "replay/record_delivery.h"

#include "printer/printer_device.h"
#include "replay/journaled_printer.h"
#include "support/fake_terminal.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <optional>
#include <ostream>
#include <string>

namespace tarnwick {
namespace {

// The record stream of a cut-off run as its replay prints it.
const std::string kStream = [] {
  std::string s;
  for (int i = 0; i < 6; ++i) s += "[ " + std::to_string(i) + "] Close          12.5  3\r\n";
  return s;
}();
constexpr size_t kReplayed = 120;  // how much of it the replay printed

struct DeliveryCase {
  const char* name;
  bool isCommand;
  uint64_t takeover;                  // where the destination took over
  std::optional<uint64_t> openedAt;   // unset: a journal of an earlier version
  std::optional<uint64_t> delivered;  // the journal's last count
  size_t ourBytes;                    // of the stream from the opening on, in the file
  const char* after;                  // what someone else wrote after them
  bool otherFile;                     // the file was replaced since
  uint64_t proven;                    // what the journal proves
  uint64_t held;                      // what the file holds beyond that
};

void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << c.name; }

class RecordDelivery : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(RecordDelivery, TheJournalProvesAndTheFileTellsTheRestWhenItHoldsOnlyTheRecord) {
  const DeliveryCase& c = GetParam();
  char pattern[] = "/tmp/tarnwick-delivery-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string path = std::string(pattern) + "/record.txt";
  const int startSize = 10;  // an earlier battle's lines in the file
  const uint64_t opening = c.openedAt.value_or(c.takeover);
  { std::ofstream(path) << std::string(startSize, 'x') << kStream.substr(opening, c.ourBytes) << c.after; }
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);

  JournalContents journal;
  JournalDestination d;
  d.isCommand = c.isCommand;
  d.target = path;
  d.streamOffset = c.takeover;
  d.delivered = c.delivered;
  if (!c.isCommand) {
    d.startSize = startSize;
    d.dev = static_cast<uint64_t>(st.st_dev);
    d.ino = static_cast<uint64_t>(st.st_ino) + (c.otherFile ? 1 : 0);
    d.openedAt = c.openedAt;
  }
  journal.destinations.push_back(d);
  const uint64_t from = deliveredSoFar(journal);
  EXPECT_EQ(from, c.proven);

  // The replay of the same facts: what the file holds past them is skipped
  // when it is ours, and the rest of the record goes after it.
  std::vector<DeliveryEvent> facts = {{DeliveryEvent::Kind::Printer, c.takeover, -1, 0, 0, 0}};
  if (!c.isCommand) facts.push_back({DeliveryEvent::Kind::Opened, opening, startSize, *d.dev, *d.ino, 0});
  if (c.delivered) facts.push_back({DeliveryEvent::Kind::Delivered, *c.delivered, -1, 0, 0, 0});
  FilePrinterDevice file(path);
  testing::BufferPrinterDevice command;
  PrinterDevice& destination = c.isCommand ? static_cast<PrinterDevice&>(command) : file;
  std::string before;
  {
    std::ifstream in(path, std::ios::binary);
    before.assign(std::istreambuf_iterator<char>(in), {});
  }
  {
    JournaledPrinterDevice record(destination, nullptr, facts, true);
    for (char ch : kStream.substr(0, kReplayed)) record.send(ch);
    record.release();
    record.close();
  }
  std::string after;
  {
    std::ifstream in(path, std::ios::binary);
    after.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string rest = kStream.substr(c.proven + c.held, kReplayed - c.proven - c.held);
  if (c.isCommand) {
    EXPECT_EQ(command.bytes, rest);
  } else {
    EXPECT_EQ(after, before + rest) << "what the file held stays; only the rest goes after it";
  }
  std::filesystem::remove_all(pattern);
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, RecordDelivery,
    ::testing::Values(
        DeliveryCase{"FileAsJournaled", false, 0, 0, 50, 50, "", false, 50, 0},
        DeliveryCase{"FileInTheMiddleOfALine", false, 0, 0, 50, 63, "", false, 50, 13},
        DeliveryCase{"FileBeforeItsFirstLineEnd", false, 0, 0, std::nullopt, 7, "", false, 0, 7},
        DeliveryCase{"FileReopenedByAResume", false, 0, 44, 44, 12, "", false, 44, 12},
        // What the file told the first resume was journaled: a second cut
        // before its next line end leaves the file the rest to tell.
        DeliveryCase{"FileCutTwiceInOneLine", false, 0, 44, 47, 14, "", false, 47, 11},
        DeliveryCase{"FileTakenOverLater", false, 20, 20, 30, 11, "", false, 30, 1},
        DeliveryCase{"FileAppendedToBySomeoneElse", false, 0, 0, 50, 55, "Side 1:", false, 50, 5},
        DeliveryCase{"FileLongerThanTheReplayedRecord", false, 0, 0, 50, kReplayed + 1, "", false, 50, kReplayed - 50},
        DeliveryCase{"FileCutShort", false, 0, 0, 50, 45, "", false, 50, 0},
        DeliveryCase{"FileReplaced", false, 0, 0, 50, 51, "", true, 50, 0},
        DeliveryCase{"CommandHasOnlyTheJournal", true, 0, std::nullopt, 25, 26, "", false, 25, 0},
        DeliveryCase{"NothingDeliveredYet", true, 12, std::nullopt, std::nullopt, 0, "", false, 12, 0},
        // Journals written before files were their own witness: a count per
        // byte, and the first opening's size where our bytes begin.
        DeliveryCase{"OlderJournalAsJournaled", false, 0, std::nullopt, 25, 25, "", false, 25, 0},
        DeliveryCase{"OlderJournalWithTheLastByteNotYetJournaled", false, 0, std::nullopt, 25, 26, "", false, 25, 1},
        DeliveryCase{"OlderJournalTakenOverLater", false, 20, std::nullopt, 30, 11, "", false, 30, 1}));

TEST(RecordDeliveryTest, AJournalWithoutDestinationsHasDeliveredNothing) {
  EXPECT_EQ(deliveredSoFar(JournalContents{}), 0u);
}

}  // namespace
}  // namespace tarnwick
