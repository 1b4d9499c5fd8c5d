// The campaign file: what the reader makes of it (names of any kind, lines
// that do not read, a newer format, ten thousand battles), two programs
// appending at once, and each kind of file that cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "campaign/campaign_book.h"
#include "campaign/campaign_file.h"
#include "campaign/campaign_format.h"
#include "campaign/campaign_keeper.h"
#include "campaign/campaign_views.h"

namespace tarnwick {
namespace {

// Builds battles in memory, writes them out as campaign text and checks what comes back through
// readCampaign, CampaignFile and CampaignKeeper. The format tests work on strings alone, while the
// fixture's tests use a fresh temporary folder for each test. Where a test needs a second program,
// another user or a limit on file size, it forks a child, so that the change ends with the child,
// and judges it by its exit status and by the bytes left in the file.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The figures are fixed, not worked out from the percentages: each exchange costs the first side 1
// and the second 12. With the usual two exchanges the sides go from 100 to 99 to 98 and from 120
// to 108 to 96. More than ten would take the second side below zero.
CampaignEntry battle(const std::string& id, const std::string& one, const std::string& two, int exchanges = 2) {
  CampaignEntry e;
  e.id = id;
  e.fought = "2027-01-03 20:15";
  e.seed = "20:01:02.03";
  e.sides = {CampaignSide{one, "CCSM", 100, 100}, CampaignSide{two, "IOnU", 120, 120}};
  e.sides[1].code = "IONU";
  for (int n = 0; n < exchanges; ++n) {
    CampaignExchange x;
    x.distant = n % 2 == 0;
    x.strength = {e.sides[0].left, e.sides[1].left};
    x.percent = {9.873418f, 0.5f};
    x.casualties = {1, 12};
    x.remaining = {x.strength[0] - 1, x.strength[1] - 12};
    // Carried into the sides so that the next exchange starts from what this one left, and the
    // sides end with the last exchange's remainder.
    e.sides[0].left = x.remaining[0];
    e.sides[1].left = x.remaining[1];
    e.exchanges.push_back(x);
  }
  return e;
}

std::string text(const std::vector<CampaignEntry>& battles) {
  std::string out = campaign::headerLine();
  for (const CampaignEntry& e : battles)
    for (const std::string& line : campaign::entryLines(e)) out += line;
  return out;
}

class CampaignFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the X's, so this must be an array that can be
    // changed, not a pointer to a literal.
    char pattern[] = "/tmp/tarnwick-campaign-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // The folders sub/folder are not made here. Tests that put a file there by hand create them
    // first; the test with two programs leaves that to append.
    path_ = folder_ + "/sub/folder/war.campaign";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_, path_;
};

TEST(CampaignFormat, EveryNameReadsBackAsWrittenAndEveryFigureToTheBit) {
  for (const std::string name :
       {"Northmen", "Smith, J", " lead", "trail ", "100% sure", "tab\there", "", "%41", "  ", "a  b"}) {
    SCOPED_TRACE("name [" + name + "]");
    CampaignEntry e = battle("x-1", name, "Southmen");
    // A third has no exact decimal form, so it reads back unchanged only if enough digits are
    // written.
    e.exchanges[0].percent[0] = 1.0f / 3.0f;
    // A start with a fraction, which also no longer matches the first exchange's 100; the reader
    // is expected to take the battle all the same.
    e.sides[0].start = 12.5f;
    const std::string all = text({e});
    for (const std::string& line : campaign::entryLines(e)) EXPECT_EQ(line.find('\t'), std::string::npos) << line;
    const CampaignBook book = readCampaign(all, "f");
    // The message after << is built only when the check fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(book.problems.empty()) << book.problems.front();
    ASSERT_EQ(book.battles.size(), 1u);
    EXPECT_EQ(book.battles[0].sides[0].name, name);
    EXPECT_TRUE(book.battles[0].sameBattle(e));
    EXPECT_EQ(book.battles[0].fought, e.fought);
  }
}

TEST(CampaignFormat, LinesThatDoNotReadAreNamedAndTheRestIsRead) {
  const std::string good = text({battle("a-1", "North", "South"), battle("a-2", "North", "West")});
  struct Case {
    const char* broken;
    size_t battles;  // that still stand
  };
  // Each broken line goes in after the header; line 2 is named.
  const Case cases[] = {
      {"the referee's note\n", 2},
      {"exchange a-1 1 close 100 9.9\n", 2},  // too few figures
      {"side a-3 1 CCSM many 5 Somebody\n", 2},
      {"battle a-1 2027-13-99 25:61 x 2\n", 2},
      {"end a-2 3\n", 2},
      {"withdrawn\n", 2},
      // Numbers no file this size could hold: named, with no room taken.
      {"exchange a-3 999999999 open 1 1 1 1 1 1 1 1\n", 2},
      {"exchange a-1 999999999 open 1 1 1 1 1 1 1 1\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.broken);
    std::string edited = good;
    edited.insert(campaign::headerLine().size(), c.broken);
    const CampaignBook book = readCampaign(edited, "war.campaign");
    ASSERT_FALSE(book.problems.empty());
    EXPECT_EQ(book.problems[0].rfind("war.campaign:2: ", 0), 0u) << book.problems[0];
    // Some broken lines carry the id of a good battle, a-1 or a-2; that battle must still stand.
    EXPECT_EQ(book.battles.size(), c.battles);
  }
  // A battle that lost a line by hand is left out, and named.
  std::string cut = good;
  const size_t exchange = cut.find("exchange a-1 2");
  // The newline goes with the line, so no empty line is left behind to be named as a second
  // problem.
  cut.erase(exchange, cut.find('\n', exchange) + 1 - exchange);
  CampaignBook book = readCampaign(cut, "war.campaign");
  ASSERT_EQ(book.battles.size(), 1u);
  ASSERT_EQ(book.problems.size(), 1u);
  EXPECT_NE(book.problems[0].find("a-1 is missing"), std::string::npos);
  // So is a battle whose line counts more exchanges than it has, however
  // many: no room is taken for a count that no line bears out.
  std::string counted = good;
  const size_t lineEnd = counted.find('\n', counted.find("battle a-2"));
  // The count of exchanges is the last field of the battle line, so the last space before the
  // line's end marks it. The space is replaced too, which is why the new text begins with one.
  const size_t count = counted.rfind(' ', lineEnd);
  counted.replace(count, lineEnd - count, " 999999999");
  book = readCampaign(counted, "war.campaign");
  ASSERT_EQ(book.battles.size(), 1u);
  ASSERT_EQ(book.problems.size(), 1u);
  EXPECT_NE(book.problems[0].find("a-2 is missing"), std::string::npos);
  // A line cut off at the end is named too.
  book = readCampaign(good + "exchange a-3 1 clo", "war.campaign");
  EXPECT_EQ(book.battles.size(), 2u);
  ASSERT_EQ(book.problems.size(), 1u);
  EXPECT_NE(book.problems[0].find("war.campaign:" + std::to_string(std::count(good.begin(), good.end(), '\n') + 1)),
            std::string::npos);
  // Withdrawn battles stand no more; a later format is not read at all.
  book = readCampaign(good + "withdrawn a-1\n", "f");
  ASSERT_EQ(book.battles.size(), 1u);
  EXPECT_EQ(book.battles[0].id, "a-2");
  // Only the header differs from the good text, so an empty list shows that the version alone
  // stops the reading.
  book = readCampaign("tarnwick-campaign 2\n" + good.substr(campaign::headerLine().size()), "f");
  EXPECT_TRUE(book.newer);
  EXPECT_TRUE(book.battles.empty());
}

TEST_F(CampaignFileTest, AHandEditedLineIsLeftAndANewBattleNeverJoinsALineCutOff) {
  std::filesystem::create_directories(folder_ + "/sub/folder");
  const std::string edited = text({battle("a-1", "North", "South")}) + "my own note\nexchange a-9 1 clo";
  std::ofstream(path_, std::ios::binary) << edited;
  const CampaignEntry next = battle("b-1", "North", "East");
  EXPECT_EQ(CampaignFile(path_).append(campaign::entryLines(next)), std::nullopt);
  const std::string after = fileBytes(path_);
  ASSERT_EQ(after.substr(0, edited.size()), edited);
  const CampaignBook book = CampaignFile(path_).read();
  ASSERT_EQ(book.battles.size(), 2u);
  EXPECT_TRUE(book.battles[1].sameBattle(next));
  ASSERT_EQ(book.problems.size(), 2u);
  EXPECT_NE(book.problems[0].find(":8: "), std::string::npos) << book.problems[0];
  EXPECT_NE(book.problems[1].find(":9: "), std::string::npos) << book.problems[1];
}

TEST_F(CampaignFileTest, ANewerFormatIsRefusedAndNothingIsWrittenToIt) {
  std::filesystem::create_directories(folder_ + "/sub/folder");
  const std::string newer = "tarnwick-campaign 7\nsomething we cannot know\n";
  std::ofstream(path_, std::ios::binary) << newer;
  // A successful append returns nothing, which becomes an empty string here and fails the search
  // below.
  const std::string why = CampaignFile(path_).append(campaign::entryLines(battle("b-1", "N", "S"))).value_or("");
  EXPECT_NE(why.find("newer format (version 7)"), std::string::npos) << why;
  EXPECT_NE(why.find(path_), std::string::npos);
  EXPECT_EQ(fileBytes(path_), newer);
}

// Runs `body` in a child process; its exit status.
int inChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  // _exit leaves without the parent's exit handlers or a second flush of its buffered output. A
  // failed EXPECT in the child would not reach the parent, so the body answers with a number.
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives 100, which none of the bodies below return.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST_F(CampaignFileTest, TwoProgramsEndingBattlesAtOnceBothLandWhole) {
  constexpr int kEach = 300;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    if (children[c] == 0) {
      for (int i = 0; i < kEach; ++i) {
        // The child's number comes first, so no id is used by both programs.
        const std::string id = std::to_string(c) + "-" + std::to_string(i);
        if (CampaignFile(path_).append(campaign::entryLines(battle(id, "Side " + id, "Foe", 3)))) _exit(1);
      }
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const CampaignBook book = CampaignFile(path_).read();
  EXPECT_TRUE(book.problems.empty()) << book.problems.front();
  // Lines torn or lost between the two would leave battles short, so all 600 must stand with no
  // problems named.
  EXPECT_EQ(book.battles.size(), 2u * kEach);
  EXPECT_EQ(book.version, 1);
}

TEST_F(CampaignFileTest, AFileThatCannotBeWrittenIsReportedOnceAndLosesNothing) {
  const std::string held = text({battle("a-1", "North", "South")});
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;  // makes the path unwritable
    bool asNobody;                                 // append as another user
    rlim_t sizeLimit;                              // 0: none
    const char* says;
  };
  const uid_t nobody = 65534;
  const Case cases[] = {
      {"a directory in its place", [](const std::string& p) { std::filesystem::create_directories(p); }, false, 0,
       "Is a directory"},
      {"no permission",
       [&](const std::string& p) {
         // The file belongs to the user running the test, and the child then tries to append to it
         // as another.
         std::ofstream(p, std::ios::binary) << held;
         ::chmod(p.c_str(), 0644);
         ::chmod(std::filesystem::path(p).parent_path().c_str(), 0777);
       },
       true, 0, "Permission denied"},
      {"a full disk", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << held; }, false,
       held.size() + 20, "cannot be written"},
      {"a link to another user's file",
       [&](const std::string& p) {
         const std::string theirs = std::filesystem::path(p).parent_path().string() + "/theirs";
         // The target is made writable for everyone, so the refusal has to come from who owns it
         // and not from its mode.
         std::ofstream(theirs, std::ios::binary) << held;
         ::chmod(theirs.c_str(), 0666);
         // Only root can give a file away; for other users this case is skipped below.
         if (::geteuid() == 0) ::chown(theirs.c_str(), nobody, nobody);
         std::filesystem::create_symlink(theirs, p);
       },
       false, 0, "belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder, since the one before may have left a directory or a
    // link at the path.
    std::filesystem::remove_all(folder_ + "/sub");
    std::filesystem::create_directories(folder_ + "/sub/folder");
    c.make(path_);
    // A plain user can write the file just made and cannot become someone else, so there is
    // nothing to test.
    if (std::string(c.name) == "no permission" && ::geteuid() != 0 && ::access(path_.c_str(), W_OK) == 0) continue;
    if (std::string(c.name).find("another user") != std::string::npos && ::geteuid() != 0) continue;
    // is_regular_file follows links, so for the link these are the bytes of the file it points to.
    // A directory counts as empty.
    const std::string before = std::filesystem::is_regular_file(path_) ? fileBytes(path_) : "";
    // A keeper that is told of two battles says why once, and the second
    // battle does not try again.
    const int status = inChild([&] {
      // The group has to change first: once the user is no longer root, setgid would be refused.
      if (c.asNobody && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) return 10;
      // The limit is 20 bytes past the file's present size, so the append begins but cannot
      // finish. With SIGXFSZ ignored the write fails with an error; otherwise the signal would end
      // the child.
      if (c.sizeLimit != 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{c.sizeLimit, c.sizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      CampaignKeeper::Hooks hooks;
      size_t answers = 0;
      hooks.answersTaken = [&] { return ++answers; };
      hooks.replaying = [] { return false; };
      hooks.now = [] { return std::string("2027-01-03 20:15"); };
      hooks.uniqueStem = [] { return std::string("k"); };
      hooks.seed = [] { return std::string("20:00:00.00"); };
      CampaignKeeper keeper(CampaignFile(path_), nullptr, {}, hooks);
      keeper.ended(battle("", "North", "South", 3));
      const std::string first = keeper.trouble().value_or("");
      keeper.ended(battle("", "East", "West", 3));
      if (first.empty() || keeper.trouble().value_or("") != first) return 11;
      if (first.find(path_) == std::string::npos || first.find(c.says) == std::string::npos) {
        // stderr is not buffered, so the text gets out even though the child leaves through _exit.
        std::fprintf(stderr, "%s\n", first.c_str());
        return 12;
      }
      return 0;
    });
    EXPECT_EQ(status, 0);
    if (std::filesystem::is_regular_file(path_)) {
      const std::string after = fileBytes(path_);
      // A part of the failed battle may remain at the end; what must hold is that the old bytes
      // still come first and that no battle is gained or lost.
      EXPECT_EQ(after.substr(0, before.size()), before) << "nothing already in the file is lost";
      EXPECT_EQ(readCampaign(after, path_).battles.size(), readCampaign(before, path_).battles.size());
    }
  }
}

TEST_F(CampaignFileTest, TenThousandBattlesReadWholeAndTheirListingsFitEightyColumns) {
  std::vector<CampaignEntry> battles;
  for (int i = 0; i < 10000; ++i)
    battles.push_back(battle("t-" + std::to_string(i), "Force number " + std::to_string(i % 1000),
                             "A force with a name too long for any column " + std::to_string((i + 1) % 1000), 3));
  const CampaignBook book = readCampaign(text(battles), "f");
  ASSERT_TRUE(book.problems.empty());
  ASSERT_EQ(book.battles.size(), 10000u);
  const std::vector<CampaignForce> forces = campaignForces(book);
  // The names repeat every 1000 battles on each side, which gives 1000 forces of each kind with
  // ten battles apiece.
  EXPECT_EQ(forces.size(), 2000u);
  // The latest fought first: both sides of the last battle lead.
  EXPECT_EQ(forces[0].name, battles.back().sides[0].name);
  EXPECT_EQ(forces[0].battles, 10);
  EXPECT_EQ(forces[0].firstStart, 100);
  for (const std::string& table : {forcesTable(book, true), battlesTable(book)}) {
    size_t lines = 0;
    for (size_t from = 0; from < table.size(); ++lines) {
      const size_t end = table.find('\n', from);
      // If the last line had no newline, end would be npos and the difference far above 80, so
      // this also checks that each table ends with one.
      ASSERT_LE(end - from, 80u) << table.substr(from, end - from);
      from = end + 1;
    }
    EXPECT_GT(lines, 2000u);
  }
}

}  // namespace
}  // namespace tarnwick
