// The unfinished battle offered at start: how far its journal got, the
// screen that asks about it (in 80 and 40 columns), its answers, keys typed
// before it was shown, and what standard error says after a printer fault.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <optional>
#include <variant>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "journal/journal_test_folder.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "journal/old_journals.h"
#include "journal/set_aside.h"
#include "program/battle_so_far.h"
#include "program/early_keys.h"
#include "program/journal_set_up.h"
#include "program/printer_fault_hint.h"
#include "program/resume_offer.h"
#include "program/unfinished_battle.h"
#include "journal/journal_summary.h"
#include "support/fake_terminal.h"
#include "terminal/command_keys.h"
#include "terminal/keys.h"
#include "terminal/screen.h"

namespace tarnwick {
namespace {

using testing::FakeBackend;
using testing::FakeClock;
namespace fs = std::filesystem;

// Each character one key; '\r' is Enter, and Ctrl-Z, Ctrl-Y and Ctrl-O are
// the undo, redo and outlook the journal gives back for them.
std::vector<std::string> keysOf(const std::string& typed) {
  std::vector<std::string> out;
  for (char c : typed) {
    if (c == keys::kCtrlZ) {
      out.push_back(keys::special(keys::kUndo));
    } else if (c == keys::kCtrlY) {
      out.push_back(keys::special(keys::kRedo));
    } else if (c == keys::kCtrlO) {
      out.push_back(keys::special(keys::kOutlook));
    } else {
      // Every other byte, Enter and the raw Escape in OutlookSessions included, becomes a
      // one-character key. A special key such as Up has no character of its own here, so a test
      // that needs one pushes it with keys::special.
      out.emplace_back(1, c);
    }
  }
  return out;
}

// Each Enter closes a typed text: "Red Army", 100, "Blue", 200. The letters between them, "icym"
// and "coyp", are answers of one key each. Both sides are complete at the end, so keys added after
// it, such as "d1uy" and Enter, go to the fighting.
const std::string kSetUp = " nRed Army\r100\ricymBlue\r200\rcoyp";  // title, no record, two sides

struct SoFarCase {
  const char* name;
  std::string typed;
  std::array<std::string, 2> names;
  // Kept apart from the names because an empty name can still have been given: a side with "" and
  // true was named with nothing, while "" and false means its name is still open.
  std::array<bool, 2> named;
  int exchanges;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SoFarCase. Without it a failing case would be shown as the raw bytes of the struct instead of by
// its name.
void PrintTo(const SoFarCase& c, std::ostream* os) { *os << c.name; }

class BattleSoFarTest : public ::testing::TestWithParam<SoFarCase> {};

// The replay gets nothing but keys and one time of day, so the names, the named flags and the
// count must all come from working through the answers again.
TEST_P(BattleSoFarTest, TheKeysReplayedTellTheNamesAndTheExchanges) {
  const SoFarCase& c = GetParam();
  JournalContents contents;
  contents.keys = keysOf(c.typed);
  contents.times = {TimeOfDay{12, 0, 0, 0}};
  BattleSoFar so = replayBattleSoFar(contents);
  EXPECT_EQ(so.sideNames, c.names);
  EXPECT_EQ(so.named, c.named);
  EXPECT_EQ(so.exchanges, c.exchanges);
}

// An escape such as \x0f takes in every hex digit after it, so "\x0f" and "d1uy" must stay
// separate literals: joined, the escape would swallow the d and the 1. In OutlookSessions "d1uy"
// and Enter are typed three times but only 2 exchanges are expected, since one of the three
// belongs to the outlook. A half-typed name, as in HalfANameTyped, does not count until Enter.
INSTANTIATE_TEST_SUITE_P(
    Offer, BattleSoFarTest,
    ::testing::Values(
        SoFarCase{"AtTheTitle", "", {"", ""}, {false, false}, 0},
        SoFarCase{"HalfANameTyped", " nRed Ar", {"", ""}, {false, false}, 0},
        SoFarCase{"FirstSideNamed", " nRed Army\r1", {"Red Army", ""}, {true, false}, 0},
        SoFarCase{"AnEmptyNameTypedIsANameToo", " n\r10\ricym\r", {"", ""}, {true, false}, 0},
        SoFarCase{"BothSetUp", kSetUp, {"Red Army", "Blue"}, {true, true}, 0},
        // Two distant exchanges fought, a third begun.
        SoFarCase{"TwoExchangesFought", kSetUp + "d1uy\rxd2by\rxd1", {"Red Army", "Blue"}, {true, true}, 2},
        // Answers taken back and given back count as they stand.
        SoFarCase{"ASecondExchangeTakenBack", kSetUp + "d1uy\rxd2by\r\x1a", {"Red Army", "Blue"}, {true, true}, 1},
        SoFarCase{"ANameTakenBackAndGivenBack", " nRed Army\r\x1a\x19", {"Red Army", ""}, {true, false}, 0},
        SoFarCase{"ANameTakenBack", " nRed Army\r1\x1a\x1a", {"", ""}, {false, false}, 0},
        // The outlook's keys are its own, not the battle's, cut off with it open or not.
        // Taken for the battle's, the first session would fight an exchange.
        SoFarCase{"OutlookSessions",
                  kSetUp + "\x0f"
                           "d1uy\r"
                           "x"
                           "d1uy\r"
                           "\x1b"
                           "d1uy\r"
                           "\x0f"
                           "a2by\x0f"
                           "\x0f"
                           "+l",
                  {"Red Army", "Blue"},
                  {true, true},
                  2}));

// A terminal that keeps what it was last shown, row by row. Its `keys` are
// pending from the start; the `later` ones arrive once the program waits.
class ShownTerminal : public FakeBackend {
 public:
  // Rebuilds the rows at each call, so after an answer they hold the last screen shown. Screen
  // counts rows from 1 and the vector from 0, so rows[3] is the fourth line. Blank rows at the
  // bottom are dropped, which makes rows.back() the question itself, while blank rows between
  // texts stay and keep the indexes true.
  void show(const Screen& screen, Caret caret) override {
    FakeBackend::show(screen, caret);
    rows.clear();
    for (int r = 1; r <= Screen::kRows; ++r) rows.push_back(screen.rowText(r));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
  }
  // The later keys move over only when a wait finds nothing pending. Polling does not bring them
  // in, so a program that first polls away what was typed ahead cannot lose them. They move all at
  // once: after the first wait the rest are pending too, and can be collected as the keys after
  // the answer.
  std::string waitKey() override {
    if (keys.empty()) {
      keys.insert(keys.end(), later.begin(), later.end());
      later.clear();
    }
    return FakeBackend::waitKey();
  }
  std::vector<std::string> rows;
  std::deque<std::string> later;
};

// The flag decides how the target is read and shown: as a path it stands alone on the record row,
// as a command it follows the word "command".
JournalDestination makeDestination(bool isCommand, const std::string& target) {
  JournalDestination d;
  d.isCommand = isCommand;
  d.target = target;
  return d;
}

// Builds an offer in memory only: no journal is written at the path, and the lock is left as
// ResumeOffer makes it. Side 1 is named, side 2 is not, and the record is answered and wanted, so
// a test changes just the fields it is about. The last write is not set here; the listing test
// sets its own.
ResumeOffer offerOf(const std::string& side1, const std::string& destination, int others) {
  ResumeOffer offer;
  JournalSummary& j = offer.battle.journal;
  j.path = "/state/20261224-204107-4711-1.journal";
  std::tm began{};
  // std::tm counts years from 1900 and months from 0, so 126 and 11 come out as 2026-12 on the
  // screen.
  began.tm_year = 2026 - 1900;
  began.tm_mon = 11;
  began.tm_mday = 24;
  began.tm_hour = 20;
  began.tm_min = 41;
  began.tm_sec = 7;
  j.began = began;
  j.contents = JournalContents{};
  // The contents are optional and must be given a value, as the line before does, before anything
  // is reached through the arrow.
  j.contents->destinations.push_back(makeDestination(false, destination));
  offer.battle.so.sideNames = {side1, ""};
  offer.battle.so.named = {true, false};
  offer.battle.so.exchanges = 3;
  offer.battle.so.recordAnswered = true;
  offer.battle.so.recordWanted = true;
  offer.others = others;
  return offer;
}

// The question goes on reading until a key answers it, so the terminal's later keys must include
// an answer. Keys put in the terminal's pending queue instead count as typed too early.
OfferReply ask(ShownTerminal& terminal, int width, const ResumeOffer& offer) {
  FakeClock clock;
  return askResumeOffer(terminal, clock, width, offer);
}

// The labels take 11 columns, which leaves 28 for a value if a row is to stay below 40. The name
// keeps its first 25 characters and gets three dots after them. The path keeps its last 25 with
// the dots in front, so the file's own name can still be read. Both rows come to 39.
TEST(ResumeOfferTest, TheScreenNamesTheBattleAndFitsFortyColumns) {
  ResumeOffer offer = offerOf("The Companions of the Silver Oak and Friends",
                              "/home/referee/campaigns/varnholt/records/battle-of-the-ford.txt", 2);
  ShownTerminal terminal;
  terminal.later = {"y"};
  ASSERT_EQ(ask(terminal, 40, offer).answer, OfferAnswer::Resume);
  std::vector<std::string> rows = terminal.rows;
  // The last key's time is the machine's local time: only its place is checked.
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[3].substr(0, 11), "Last key   ");
  // The label is checked first, then the row is cut down to it, so that the whole screen can be
  // compared in one go whatever time the row showed.
  rows[3] = "Last key";
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "A battle was cut off before it ended.",
                      "",
                      "Began      2026-12-24 20:41:07",
                      "Last key",
                      "Side 1     The Companions of the Sil...",
                      "Side 2     (not named yet)",
                      "Exchanges  3",
                      "Record to  ...ds/battle-of-the-ford.txt",
                      "",
                      "2 more to offer: tarnwick --list",
                      "",
                      "Y  resume it where it stopped",
                      "N  set it aside, begin a new battle",
                      "",
                      "Resume it? (Y/N)",
                  }));
  for (const std::string& row : rows) EXPECT_LT(row.size(), 40u) << row;
}

// The name has 44 characters and with its label takes 55 columns, so it stays whole. With no
// others to count, both the count row and the blank row after it go: the Y row moves up from index
// 11 to 9, and the screen has 13 rows.
TEST(ResumeOfferTest, InEightyColumnsNothingIsCutAndNoCountWhenAlone) {
  ResumeOffer offer = offerOf("The Companions of the Silver Oak and Friends",
                              "/home/referee/campaigns/varnholt/records/battle-of-the-ford.txt", 0);
  // Replaces the file destination with a command, so this test also covers the other wording of
  // the record row.
  offer.battle.journal.contents->destinations.back() = makeDestination(true, "lpr -P hall");
  ShownTerminal terminal;
  terminal.later = {"n"};
  ASSERT_EQ(ask(terminal, 80, offer).answer, OfferAnswer::SetAside);
  ASSERT_GE(terminal.rows.size(), 13u);
  EXPECT_EQ(terminal.rows[4], "Side 1     The Companions of the Silver Oak and Friends");
  EXPECT_EQ(terminal.rows[7], "Record to  command lpr -P hall");
  EXPECT_EQ(terminal.rows[8], "");
  EXPECT_EQ(terminal.rows[9], "Y  resume it where it stopped");
  EXPECT_EQ(terminal.rows.back(), "Resume it? (Y/N)");
}

// --list for a person: a block a battle, its lines labelled as on the offer
// screen, none wider than 40 columns but for a long path or name, and what
// the offer counts said of each; for a script, the fields on one line.
TEST(ListedBattleTest, ABlockForAPersonALineForAScript) {
  UnfinishedBattle b = offerOf("Scouts", "/home/referee/r.txt", 0).battle;
  b.journal.lastWrite = 0;
  b.journal.own = true;
  // The expected time goes through dateAndTime like the listing's own, so the test holds in any
  // time zone.
  const std::string lastKey = dateAndTime(0);
  EXPECT_EQ(listedBlock(b),
            "/state/20261224-204107-4711-1.journal\n"
            "  Began      2026-12-24 20:41:07\n"
            "  Last key   " +
                lastKey +
                "\n"
                "  Side 1     Scouts\n"
                "  Side 2     (not named yet)\n"
                "  Exchanges  3\n"
                "  Record to  /home/referee/r.txt\n"
                "  Offered    yes\n");
  // The fields are parted by tabs, since names, dates and paths may hold spaces. A battle that can
  // be offered gets no closing field; the cases below show that one that cannot be offered ends
  // with the reason.
  EXPECT_EQ(listedLine(b), "/state/20261224-204107-4711-1.journal\tbegan 2026-12-24 20:41:07\tlast key " + lastKey +
                               "\tScouts v. (not named yet)\t3 exchanges\trecord to /home/referee/r.txt\n");

  struct Case {
    const char* what;
    bool setAside, inUse, own;
    const char* offered;
    const char* lineEnd;
  };
  // Each case changes one flag of a battle that would otherwise be offered, so the reason shown
  // can come only from that flag. The block gives it after "no, ", the line as its last field.
  for (const Case& c : {Case{"set aside", true, false, true, "no, set aside", "\tset aside\n"},
                        Case{"in use", false, true, true, "no, in use", "\tin use\n"},
                        Case{"another's", false, false, false, "no, not yours alone", "\tnot yours alone\n"}}) {
    SCOPED_TRACE(c.what);
    UnfinishedBattle other = b;
    other.journal.setAside = c.setAside;
    other.journal.inUse = c.inUse;
    other.journal.own = c.own;
    EXPECT_TRUE(
        listedBlock(other).ends_with("  Record to  /home/referee/r.txt\n  Offered    " + std::string(c.offered) + "\n"))
        << listedBlock(other);
    EXPECT_TRUE(listedLine(other).ends_with(c.lineEnd)) << listedLine(other);
  }

  UnfinishedBattle damaged = b;
  damaged.journal.state = JournalSummary::State::Damaged;
  damaged.journal.problem = "damaged at line 3 (no CRC)";
  // Without contents there is nothing to tell of sides, exchanges or record. The check below wants
  // the problem directly after the last key, so those rows must be gone even though the names are
  // still in the battle's summary.
  damaged.journal.contents.reset();
  EXPECT_TRUE(listedBlock(damaged).ends_with("  Last key   " + lastKey +
                                             "\n  Problem    damaged at line 3 (no CRC)\n  Offered    no\n"))
      << listedBlock(damaged);
  UnfinishedBattle longName = b;
  longName.so.sideNames[0] = "The Companions of the Silver Oak and Friends";
  // The listing wraps a long name where the offer screen cuts it. The indent and label take 13
  // columns and "The Companions of the" 21, which makes 34; " Silver" would make 41, so it goes to
  // the next line, indented to the same 13.
  EXPECT_NE(listedBlock(longName).find("  Side 1     The Companions of the\n"
                                       "             Silver Oak and Friends\n  Side 2"),
            std::string::npos)
      << listedBlock(longName);
  for (const UnfinishedBattle& shown : {b, damaged, longName}) {
    std::string block = listedBlock(shown);
    // Walks the block line by line: at is where a line starts and end its newline, so the
    // difference is the width without the newline. Exactly 40 is allowed here, while the offer
    // screen has to stay below it.
    for (size_t at = 0, end; (end = block.find('\n', at)) != std::string::npos; at = end + 1)
      EXPECT_LE(end - at, 40u) << block.substr(at, end - at);
  }
}

// All three offers carry the destination /r.txt, so a destination in the journal is not enough for
// the row to name it. The two flags decide: unanswered gives "not asked yet", answered and
// unwanted gives "none".
TEST(ResumeOfferTest, TheRecordRowSaysWhatIsTrue) {
  struct Case {
    const char* name;
    bool answered, wanted;
    const char* row;
  };
  for (const Case& c : {Case{"declined", true, false, "Record     none"},
                        Case{"before the question was answered", false, false, "Record     not asked yet"},
                        Case{"wanted", true, true, "Record to  /r.txt"}}) {
    SCOPED_TRACE(c.name);
    ResumeOffer offer = offerOf("Red", "/r.txt", 0);
    offer.battle.so.recordAnswered = c.answered;
    offer.battle.so.recordWanted = c.wanted;
    ShownTerminal terminal;
    terminal.later = {"n"};
    ask(terminal, 80, offer);
    ASSERT_GE(terminal.rows.size(), 8u);
    EXPECT_EQ(terminal.rows[7], c.row);
  }
}

// "Old Guard" is nowhere among the keys, only in the journal's recall entry, so the replay must
// take the name from there. A plain TEST may share the name BattleSoFarTest with the parameterised
// suite, because GoogleTest runs that one as Offer/BattleSoFarTest.
TEST(BattleSoFarTest, AForceRecalledWithUpIsTheOneTheJournalRecalled) {
  // Side 1 recalled with Up, its size and unit kept with Enter; then side 2
  // and one distant exchange.
  JournalContents contents;
  contents.keys = keysOf(" n");
  contents.keys.push_back(keys::special(keys::kUp));
  for (const std::string& k : keysOf("\r\r\r\r\r\rBlue\r200\rcoypd1uy\rx")) contents.keys.push_back(k);
  contents.times = {TimeOfDay{12, 0, 0, 0}};
  contents.campaign = {"file /nowhere/war.campaign",
                       "recall 1 0 +\nOld Guard\nCCSM\n66\n100\n1\n2027-01-03 20:15\nSouthmen"};
  BattleSoFar so = replayBattleSoFar(contents);
  EXPECT_EQ(so.sideNames, (std::array<std::string, 2>{"Old Guard", "Blue"}));
  EXPECT_EQ(so.exchanges, 1);
}

// The space passes the title, and only then can y or n answer. Any other key, like the x, leaves
// the question open, and an undo after y opens it again, so both flags go back to false.
TEST(BattleSoFarTest, TheRecordQuestionAsTheBattleGoingOnAnsweredIt) {
  struct Case {
    const char* typed;
    bool answered, wanted;
  };
  for (const Case& c : {Case{"", false, false}, Case{" ", false, false}, Case{" x", false, false},
                        Case{" n", true, false}, Case{" yRed", true, true}, Case{" y\x1a", false, false}}) {
    SCOPED_TRACE(c.typed);
    JournalContents contents;
    contents.keys = keysOf(c.typed);
    contents.times = {TimeOfDay{12, 0, 0, 0}};
    BattleSoFar so = replayBattleSoFar(contents);
    EXPECT_EQ(so.recordAnswered, c.answered);
    EXPECT_EQ(so.recordWanted, c.wanted);
  }
}

// With the battle in use there is nothing to resume, so y and Y are passed over like any other
// key. N gives NewBattle instead of SetAside, and Q gives Leave, which is a different answer from
// the Quit of Ctrl-C. The others are set to 2 to show that this screen leaves them out.
TEST(ResumeOfferTest, ABattleRunningElsewhereIsToldOfNotOffered) {
  ResumeOffer offer = offerOf("Red", "/r.txt", 2);
  offer.inUse = true;
  struct Case {
    std::vector<std::string> keys;
    OfferAnswer answer;
    std::deque<std::string> keysAfter;
  };
  for (const Case& c :
       {Case{{"y", "n", " "}, OfferAnswer::NewBattle, {" "}}, Case{{"Y", "q"}, OfferAnswer::Leave, {}},
        Case{{"Q"}, OfferAnswer::Leave, {}}, Case{{"x", std::string(1, keys::kCtrlC)}, OfferAnswer::Quit, {}}}) {
    ShownTerminal terminal;
    terminal.later.assign(c.keys.begin(), c.keys.end());
    OfferReply reply = ask(terminal, 40, offer);
    EXPECT_EQ(reply.answer, c.answer) << c.keys.back();
    EXPECT_EQ(reply.keysAfter, c.keysAfter);
    ASSERT_GE(terminal.rows.size(), 7u);
    EXPECT_EQ(terminal.rows[0], "A battle goes on in another terminal.");
    EXPECT_EQ(terminal.rows[4], "Side 1     Red");
    EXPECT_EQ(terminal.rows.back(), "New battle? (N/Q)");
    for (const std::string& row : terminal.rows) {
      EXPECT_LT(row.size(), 40u) << row;
      EXPECT_EQ(row.find("more unfinished"), std::string::npos) << "nothing else is offered";
      EXPECT_EQ(row.find("Record"), std::string::npos);
    }
  }
}

class OfferFolderTest : public JournalFolderTest {
 protected:
  // A journal of the typed keys, last written `age` seconds ago.
  std::string journal(const std::string& typed, int age) {
    auto writer = JournalWriter::create(dir_.string(), kVersion, JournalOptions{});
    writer->timeOfDay(TimeOfDay{12, 0, 0, 0});
    for (const std::string& k : keysOf(typed)) writer->key(k);
    // The path is copied before the writer goes. The writer must be gone before the time is set:
    // an open one would keep the journal in use, and anything it still wrote would make the file
    // new again.
    std::string p = writer->path();
    writer.reset();
    setModified(p, std::time(nullptr) - age);
    return p;
  }
};

// Five journals are written and four are listed. Of those, three say they are offered: Old, Middle
// and New. New is the one on the screen, which leaves 2 others. Middle counts although its name
// was never finished with Enter.
TEST_F(OfferFolderTest, TheOfferHoldsTheJournalItOffersAndCountsTheOthers) {
  const std::string older = journal(" nOld\r", 300);
  journal(" ", 250);  // cut off at its title: no battle, not counted
  const std::string aside = journal(" nAside", 200);
  ASSERT_TRUE(setAside(aside, fs::file_size(aside)));
  const std::string middle = journal(" nMiddle", 150);
  const std::string newest = journal(" nNew\r", 100);
  // --list says which it counts, before the offer holds one of them.
  int listed = 0, listedOffered = 0;
  ASSERT_TRUE(forEachUnfinishedJournal(dir_.string(), kVersion, [&](JournalSummary& j) {
    ++listed;
    // The summary is moved into the description, so nothing may read j after this line.
    if (listedBlock(describeBattle(std::move(j))).ends_with("  Offered    yes\n")) ++listedOffered;
  }));
  EXPECT_EQ(listed, 4);
  std::optional<ResumeOffer> offer = findResumeOffer(dir_.string());
  ASSERT_TRUE(offer.has_value());
  EXPECT_EQ(offer->others, listedOffered - 1) << "the offer's count and --list's disagree";
  EXPECT_FALSE(offer->inUse);
  EXPECT_EQ(offer->battle.journal.path, newest);
  EXPECT_EQ(offer->battle.so.sideNames[0], "New");
  EXPECT_EQ(offer->others, 2) << "the older two that hold a battle and are not set aside";
  ASSERT_TRUE(offer->lock.valid());
  FileDescriptor other;
  // This second try comes from the same process, through another descriptor, and must still be
  // refused. POSIX record locks belong to the whole process and would not by themselves refuse it.
  auto taken = takeJournal(newest, kVersion, other);
  ASSERT_TRUE(std::holds_alternative<JournalProblem>(taken.result));
  EXPECT_EQ(std::get<JournalProblem>(taken.result).kind, JournalProblem::Kind::InUse)
      << "no other program takes the journal on the screen";
  // The time passed as now lies a year ahead, which makes each journal here old enough to remove.
  // What spares the newest is the lock inside the offer, so the offer has to live until the checks
  // after this call.
  removeOldUnfinishedJournals(dir_.string(), kVersion, std::time(nullptr) + 365 * 24 * 60 * 60);
  EXPECT_TRUE(fs::exists(newest)) << "nor does tidying remove it";
  EXPECT_FALSE(fs::exists(older)) << "what no one holds, tidying removes";
}

TEST_F(OfferFolderTest, TheNewestBattleRunningElsewhereIsToldOfAndNoOlderOneOffered) {
  journal(" nOld\r", 300);
  // The writer stays open through the first half of the test, and that is what puts the journal in
  // use. It has just been written, so it is newer than the one aged 300 seconds.
  auto running = JournalWriter::create(dir_.string(), kVersion, JournalOptions{});
  for (const std::string& k : keysOf(" nRunning\r")) running->key(k);
  std::optional<ResumeOffer> offer = findResumeOffer(dir_.string());
  ASSERT_TRUE(offer.has_value());
  EXPECT_TRUE(offer->inUse);
  EXPECT_EQ(offer->battle.journal.path, running->path());
  EXPECT_EQ(offer->battle.so.sideNames[0], "Running");
  // The running writer holds its own journal, so the offer can tell of the battle but has no lock
  // to pass on.
  EXPECT_FALSE(offer->lock.valid());

  // One running at its title holds no battle yet: the older one is offered.
  running.reset();
  // Closing the writer alone would leave a free journal with a named side, newer than Old, and
  // that one would be offered. It is removed so that only Old and the one at its title remain.
  fs::remove(dir_ / fs::path(offer->battle.journal.path).filename());
  auto atTitle = JournalWriter::create(dir_.string(), kVersion, JournalOptions{});
  atTitle->key(" ");
  offer = findResumeOffer(dir_.string());
  ASSERT_TRUE(offer.has_value());
  EXPECT_FALSE(offer->inUse);
  EXPECT_EQ(offer->battle.so.sideNames[0], "Old");
}

struct AnswerCase {
  const char* name;
  std::vector<std::string> keys;
  OfferAnswer answer;
  std::deque<std::string> keysAfter;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class ResumeOfferAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

// The keys arrive only once the question waits, so none of them counts as typed too early. The
// terminal must be empty afterwards: the reply takes out whatever followed the answer, and the
// caller has to hand those keys on from keysAfter or they are lost.
TEST_P(ResumeOfferAnswerTest, OnlyYNOrCtrlCAnswer) {
  ShownTerminal terminal;
  terminal.later.assign(GetParam().keys.begin(), GetParam().keys.end());
  OfferReply reply = ask(terminal, 80, offerOf("Red", "/r.txt", 0));
  EXPECT_EQ(reply.answer, GetParam().answer);
  EXPECT_EQ(reply.keysAfter, GetParam().keysAfter) << "the keys after the answer are the battle's";
  EXPECT_TRUE(terminal.keys.empty());
}

// In OthersIgnored the x, Enter, Up and 1 are passed over, n answers, and the y after it is kept
// for the battle instead of changing the answer. Keys are compared whole, so the special key made
// from 'Y' differs from the plain "Y" that answers in the same case.
INSTANTIATE_TEST_SUITE_P(
    Offer, ResumeOfferAnswerTest,
    ::testing::Values(
        AnswerCase{"LowerY", {"y", " ", "n"}, OfferAnswer::Resume, {" ", "n"}},
        AnswerCase{"UpperN", {"N"}, OfferAnswer::SetAside, {}},
        AnswerCase{"OthersIgnored", {"x", "\r", keys::special(keys::kUp), "1", "n", "y"}, OfferAnswer::SetAside, {"y"}},
        // A special key whose code is the letter's is no letter.
        AnswerCase{"SpecialKeyIsNoLetter", {keys::special('Y'), keys::special('N'), "Y"}, OfferAnswer::Resume, {}},
        AnswerCase{"CtrlC", {"q", std::string(1, keys::kCtrlC), "y"}, OfferAnswer::Quit, {"y"}}));

// Hears of keys in the order they are journaled.
struct KeyRecorder : KeyLog {
  void keyDecoded(const std::string& key) override { heard.push_back(key); }
  std::vector<std::string> heard;
};

// The early keys are logged in one go, before anything is read, and must not be logged again when
// they are taken. The terminal's own c and d are logged as they are read. The log therefore has
// the order in which the program receives the keys, which a replay depends on.
TEST(EarlyKeysTest, JournaledAndTakenBeforeAnyLaterKey) {
  FakeBackend terminal;
  terminal.type("cd");
  EarlyKeys early(terminal, {"a", "b"});
  KeyRecorder journal;
  early.setKeyLog(&journal);
  early.logEarlyKeys();
  EXPECT_EQ(journal.heard, (std::vector<std::string>{"a", "b"}));
  // Calls inside a braced list run from left to right, so this is a fixed order of reads. Waiting
  // and polling take turns to show that both serve the early keys before the terminal's.
  std::vector<std::string> taken = {early.waitKey(), early.pollKey(), early.waitKey(), early.pollKey()};
  EXPECT_EQ(taken, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(journal.heard, (std::vector<std::string>{"a", "b", "c", "d"})) << "each key journaled once";
  EXPECT_EQ(early.pollKey(), "");
}

// Had the early "y" counted, the answer would be Resume. The space, the "y" and the Up are dropped
// and do not turn up in keysAfter either. Of the later keys x is passed over, the first n answers,
// and the space and second n are kept.
TEST(ResumeOfferTest, KeysTypedBeforeTheQuestionDoNotAnswerIt) {
  ShownTerminal terminal;
  // Typed ahead: the title's key and a "y", pending as the question is shown.
  terminal.type(" y");
  terminal.press(keys::special(keys::kUp));
  terminal.later = {"x", "n", " ", "n"};
  OfferReply reply = ask(terminal, 80, offerOf("Red", "/r.txt", 0));
  EXPECT_EQ(reply.answer, OfferAnswer::SetAside);
  EXPECT_EQ(reply.keysAfter, (std::deque<std::string>{" ", "n"})) << "later keys are all kept";
}

struct HintCase {
  const char* name;
  bool isCommand;
  std::string target;
  const char* folder;  // under the test's folder; null for no journal
  bool inDefaultFolder;
  std::string expected;  // "DIR" stands for the journal's folder
};

void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

class PrinterFaultHintTest : public JournalFolderTest, public ::testing::WithParamInterface<HintCase> {};

// The hint is given the journal's set-up and the usual folder. If the journal lies in that folder,
// --journal-dir is left out; otherwise both commands must name the folder, or they would look for
// the battle in the wrong place.
TEST_P(PrinterFaultHintTest, NamesTheDestinationAndTheWaysOn) {
  const HintCase& c = GetParam();
  JournalSetUp j;
  j.destination = {c.isCommand, c.target};
  std::string folder = c.folder ? (dir_ / c.folder).string() : "";
  // Without a folder the writer stays null, and the hint then says that the battle cannot be
  // resumed instead of giving commands for it.
  if (c.folder) j.writer = JournalWriter::create(folder, "test", JournalOptions{});
  std::string expected = c.expected;
  // A loop, because CommandWithTheJournalElsewhere names the folder twice, once in each command.
  for (size_t at; (at = expected.find("DIR")) != std::string::npos;) expected.replace(at, 3, folder);
  EXPECT_EQ(printerFaultHint(j, c.inDefaultFolder ? folder : (dir_ / "usual").string()), expected);
}

// Commands and folders are put in single quotes so they can be pasted into a shell; the folder "my
// journals" would otherwise fall into two words. A quote inside closes the quoting, stands
// escaped, and opens it again, so it's becomes it'\''s.
INSTANTIATE_TEST_SUITE_P(
    Offer, PrinterFaultHintTest,
    ::testing::Values(
        HintCase{"FileInTheUsualFolder", false, "/home/r/record.txt", "state", true,
                 "tarnwick: the record was going to /home/r/record.txt\n"
                 "tarnwick: mend it and go on with: tarnwick --resume\n"
                 "tarnwick: or send the rest elsewhere: tarnwick --resume --printer PATH\n"},
        HintCase{"CommandWithTheJournalElsewhere", true, "lpr -P hall", "my journals", false,
                 "tarnwick: the record was going to the command 'lpr -P hall'\n"
                 "tarnwick: mend it and go on with: tarnwick --resume --journal-dir 'DIR'\n"
                 "tarnwick: or send the rest elsewhere: tarnwick --resume --journal-dir 'DIR' --printer PATH\n"},
        HintCase{"QuoteInACommand", true, "echo it's", "state", true,
                 "tarnwick: the record was going to the command 'echo it'\\''s'\n"
                 "tarnwick: mend it and go on with: tarnwick --resume\n"
                 "tarnwick: or send the rest elsewhere: tarnwick --resume --printer PATH\n"},
        HintCase{"NoJournal", false, "/dev/full", nullptr, false,
                 "tarnwick: the record was going to /dev/full; the battle was not journaled and cannot be "
                 "resumed\n"}));

}  // namespace
}  // namespace tarnwick
