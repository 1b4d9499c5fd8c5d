// The follower reads a journal as it grows: in pieces of any size it reads
// what the journal reader reads whole, and it stops at the first line that
// is not sound, keeping what came before it, with a line saying what is wrong.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>
#include <vector>

#include "journal/journal_format.h"
#include "journal/journal_reader.h"
#include "terminal/command_keys.h"
#include "watch/journal_follower.h"

namespace tarnwick {
namespace {

using journal::encodeLine;

// Builds small journals in memory and checks how JournalFollower takes them in through append and
// cutBackTo. The helpers wrap record text with encodeLine, and head supplies the three opening
// records that the sound journals begin with. One test compares the follower with parseJournal
// over random splits. The others cover a torn last line, unsound lines, refused headers and a cut
// into lines already read. Expected line numbers count from the header, so adding a record to head
// shifts the numbers in the expected problems.
std::string head(const std::string& version = "1.0") {
  return encodeLine("tarnwick-journal " + version) + encodeLine("options 80 - file 6f7574") +
         encodeLine("printer file 6f7574 0");
}
std::string key(char c) { return encodeLine("key " + journal::hex(std::string(1, c))); }

// Hex keeps a fact on one journal line even when, like kRecall, it holds newlines of its own.
std::string campaign(const std::string& fact) { return encodeLine("campaign " + journal::hex(fact)); }
const std::string kRecall = "recall 1 0 +\nNorthmen\nCCSM\n66\n100\n1\n2027-01-04 07:49\nSouthmen";

// A sound journal with every kind of record the battle's screens depend on,
// and the campaign's, which they depend on only where a force is recalled.
std::string soundJournal() {
  // The finished record has to stay last, since the follower refuses a record that comes after it.
  return head() + campaign("file /data/default.campaign") + key(' ') + encodeLine("time 10:00:23.00") + key('n') +
         encodeLine("undo") + encodeLine("redo") + encodeLine("view") + encodeLine("opened 0 1 2 0 3") +
         encodeLine("delivered 0 3") + key('\r') + campaign(kRecall) + campaign("recall 1 1 -") +
         campaign("lines 20270104-1 6") + encodeLine("resumed") + key('x') + encodeLine("finished");
}

TEST(JournalFollower, InPiecesOfAnySizeItReadsWhatTheReaderReadsWhole) {
  const std::string bytes = soundJournal();
  // std::get throws if the reader gave anything but contents, so an unsound fixture fails here
  // before the follower is tried.
  const JournalContents whole = std::get<JournalContents>(parseJournal(bytes, "j", "1.0").result);
  // The fixed seed repeats the same cuts on every run, so a failing split can be reproduced.
  std::mt19937 rng(7);
  for (int trial = 0; trial < 50; ++trial) {
    JournalFollower follower("1.0");
    for (std::size_t at = 0; at < bytes.size();) {
      // The last piece may ask for more than is left. substr shortens it, while at passes the end
      // and closes the loop.
      const std::size_t n = std::uniform_int_distribution<std::size_t>(1, 40)(rng);
      follower.append(std::string_view(bytes).substr(at, n));
      at += n;
      EXPECT_LE(follower.consumed(), at);
    }
    ASSERT_FALSE(follower.stopped()) << follower.problem();
    EXPECT_EQ(follower.keys(), whole.keys);
    ASSERT_EQ(follower.times().size(), whole.times.size());
    EXPECT_TRUE(follower.campaignKept());
    // Of the four campaign facts in the journal, only the two that begin with recall are kept
    // here, in journal order.
    EXPECT_EQ(follower.recallFacts(), (std::vector<std::string>{kRecall, "recall 1 1 -"}));
    EXPECT_TRUE(follower.finished());
    EXPECT_EQ(follower.consumed(), bytes.size());
    EXPECT_FALSE(follower.tornTail());
  }
  // An undo record counts as a key: space is keys[0], n is keys[1], and the time record between
  // them takes no index, so undo is keys[2].
  EXPECT_EQ(whole.keys[2], keys::special(keys::kUndo));
}

TEST(JournalFollower, ALineCutWhileBeingWrittenWaitsForTheRestOrForTheResumeToCutItOff) {
  const std::string line = key('y');
  JournalFollower follower("1.0");
  follower.append(head() + key('a') + line.substr(0, 5));
  EXPECT_TRUE(follower.tornTail());
  EXPECT_EQ(follower.keys().size(), 1u);
  // A resume cuts the torn line off, then writes on.
  follower.cutBackTo(follower.consumed());
  EXPECT_FALSE(follower.tornTail());
  // Had the five torn bytes been kept, they would run into the resumed record and spoil its line.
  follower.append(encodeLine("resumed") + key('b'));
  ASSERT_FALSE(follower.stopped()) << follower.problem();
  EXPECT_EQ(follower.keys(), (std::vector<std::string>{"a", "b"}));
  // The rest of a torn line comes as written.
  JournalFollower slow("1.0");
  slow.append(head() + line.substr(0, 5));
  slow.append(line.substr(5));
  EXPECT_EQ(slow.keys(), (std::vector<std::string>{"y"}));
}

TEST(JournalFollower, ItStopsAtTheFirstLineThatIsNotSoundKeepingWhatCameBefore) {
  std::string corrupted = key('c');
  corrupted[5] = 'f';  // the check no longer holds
  struct Case {
    const char* what;
    std::string after;  // what follows two sound keys
    std::string problem;
  } cases[] = {
      {"a changed line", corrupted, "damaged at line 6 (check sum does not match)"},
      {"an unknown record", encodeLine("shout 1"), "damaged at line 6 (unknown record)"},
      {"a key that is no key", encodeLine("key 616263"), "damaged at line 6 (malformed key record)"},
      {"a bad time", encodeLine("time 25:00:00.00"), "damaged at line 6 (malformed time record)"},
      {"a record after the end", encodeLine("finished") + key('d'),
       "damaged at line 7 (record after the finished record)"},
      {"a line longer than any record", std::string(journal::kMaxLineLength + 2, 'k'),
       "damaged at line 6 (a line longer than any record)"},
      {"a line of nothing", "\n", "damaged at line 6 (check sum does not match)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JournalFollower follower("1.0");
    // The closing z is sound in itself, so reading it would show up as a third key. It also brings
    // the line end that the overlong run of k lacks.
    follower.append(head() + key('a') + key('b') + c.after + key('z'));
    EXPECT_EQ(follower.problem(), c.problem);
    EXPECT_EQ(follower.keys(), (std::vector<std::string>{"a", "b"}));
    follower.append(key('z'));
    EXPECT_EQ(follower.keys().size(), 2u) << "nothing is read past the first unsound line";
  }
}

TEST(JournalFollower, AJournalOfAnotherVersionOrNoJournalIsRefusedByName) {
  // otherVersion tells a journal from another version apart from bytes that are no journal or a
  // damaged one. The 200 x's have no line end, so refusal must not wait for one.
  struct Case {
    std::string bytes;
    std::string problem;
    bool otherVersion;
  } cases[] = {
      {head("2.0") + key('a'), "written by tarnwick 2.0, this is tarnwick 1.0", true},
      {"root:x:0:0:root:/root:/bin/bash\n", "not a tarnwick journal", false},
      {std::string(200, 'x'), "damaged at line 1 (not a tarnwick journal)", false},
      {encodeLine("tarnwick-journal 1.0") + encodeLine("printer file 6f7574 0"),
       "damaged at line 2 (malformed options record)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    JournalFollower follower("1.0");
    follower.append(c.bytes);
    EXPECT_EQ(follower.problem(), c.problem);
    EXPECT_EQ(follower.otherVersion(), c.otherVersion);
    EXPECT_TRUE(follower.keys().empty());
  }
}

TEST(JournalFollower, AJournalCutBackIntoItsSoundLinesStops) {
  JournalFollower follower("1.0");
  follower.append(head() + key('a') + key('b'));
  // With every line sound, consumed() is the end of the second key's line, and three bytes less
  // falls inside it. Both keys stay, though the second one's line is no longer whole.
  follower.cutBackTo(follower.consumed() - 3);
  EXPECT_EQ(follower.problem(), "the journal was cut back");
  EXPECT_EQ(follower.keys().size(), 2u);
}

}  // namespace
}  // namespace tarnwick
