#include "replay/record_delivery.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

namespace tarnwick {
namespace {

struct DeliveryCase {
  const char* name;
  bool isCommand;
  std::optional<uint64_t> delivered;  // the journal's last count
  uint64_t takeover;                  // where the destination took over
  int ourBytesInFile;                 // bytes after the file's start size
  bool otherFile;                     // the file was replaced since
  uint64_t expected;
};

void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << c.name; }

class DeliveredSoFar : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(DeliveredSoFar, TrustsTheFileOnlyForTheLastByte) {
  const DeliveryCase& c = GetParam();
  char pattern[] = "/tmp/tarnwick-delivery-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string path = std::string(pattern) + "/record.txt";
  const int startSize = 10;  // an earlier battle's lines in the file
  { std::ofstream(path) << std::string(startSize + c.ourBytesInFile, 'x'); }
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
  }
  journal.destinations.push_back(d);
  EXPECT_EQ(deliveredSoFar(journal), c.expected);
  std::filesystem::remove_all(pattern);
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, DeliveredSoFar,
    ::testing::Values(
        DeliveryCase{"FileAsJournaled", false, 25, 0, 25, false, 25},
        DeliveryCase{"FileWithTheLastByteNotYetJournaled", false, 25, 0, 26, false, 26},
        DeliveryCase{"FileFirstByteNotYetJournaled", false, std::nullopt, 0, 1, false, 1},
        DeliveryCase{"FileTakenOverLater", false, 30, 20, 11, false, 31},
        DeliveryCase{"FileAppendedToBySomeoneElse", false, 25, 0, 90, false, 25},
        DeliveryCase{"FileCutShort", false, 25, 0, -5, false, 25},
        DeliveryCase{"FileReplaced", false, 25, 0, 26, true, 25},
        DeliveryCase{"CommandHasOnlyTheJournal", true, 25, 0, 26, false, 25},
        DeliveryCase{"NothingDeliveredYet", true, std::nullopt, 12, 0, false, 12}));

TEST(DeliveredSoFarTest, AJournalWithoutDestinationsHasDeliveredNothing) {
  EXPECT_EQ(deliveredSoFar(JournalContents{}), 0u);
}

}  // namespace
}  // namespace tarnwick
