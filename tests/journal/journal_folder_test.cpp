// The journal folder: where it is, which journal a resume takes, and the
// pruning of finished journals, which touches nothing else.
#include "journal/journal_folder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "journal/journal_format.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "journal_test_folder.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using Kind = JournalProblem::Kind;

// ---- journalFolder

struct FolderCase {
  const char* name;
  // When it has a value it wins over both variables and comes back as it stands, relative or not,
  // with no "tarnwick" added.
  std::optional<std::string> option;
  const char* stateHome;  // nullptr: unset
  const char* home;
  std::optional<std::string> expected;  // nullopt: no folder
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure,
// where it would otherwise dump the struct's bytes.
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

// The environment belongs to the whole process, so what a case sets would leak into later tests:
// both variables are saved before the test body and put back after it.
class JournalFolderNameTest : public ::testing::TestWithParam<FolderCase> {
 protected:
  void SetUp() override {
    // The order here fixes the indexes TearDown uses: saved_[0] is XDG_STATE_HOME and saved_[1] is
    // HOME.
    for (const char* v : {"XDG_STATE_HOME", "HOME"}) {
      const char* value = ::getenv(v);
      // The text is copied, since a later setenv may invalidate the pointer getenv gave. nullopt
      // keeps a variable that was unset apart from one that was set but empty.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    set("XDG_STATE_HOME", saved_[0] ? saved_[0]->c_str() : nullptr);
    set("HOME", saved_[1] ? saved_[1]->c_str() : nullptr);
  }
  // nullptr removes the variable, while "" leaves it set and empty; the cases need both states.
  static void set(const char* variable, const char* value) {
    if (value)
      ::setenv(variable, value, 1);
    else
      ::unsetenv(variable);
  }
  std::vector<std::optional<std::string>> saved_;
};

TEST_P(JournalFolderNameTest, FollowsTheXdgRules) {
  const FolderCase& c = GetParam();
  set("XDG_STATE_HOME", c.stateHome);
  set("HOME", c.home);
  EXPECT_EQ(journalFolder(c.option), c.expected);
}

// Without an option, an absolute state home gets "tarnwick" added with no doubled slash:
// "/x/state/" gives "/x/state/tarnwick" and "/" gives "/tarnwick". An unset, empty or relative
// state home falls back to HOME plus ".local/state/tarnwick". When HOME is relative, empty or
// unset too, there is no folder at all.
INSTANTIATE_TEST_SUITE_P(
    Environments, JournalFolderNameTest,
    ::testing::Values(FolderCase{"OptionFirst", "/o/dir", "/x", "/h", "/o/dir"},
                      FolderCase{"RelativeOption", "rel", "/x", "/h", "rel"},
                      FolderCase{"StateHome", std::nullopt, "/x/state", "/h", "/x/state/tarnwick"},
                      FolderCase{"StateHomeWithSlash", std::nullopt, "/x/state/", "/h", "/x/state/tarnwick"},
                      FolderCase{"StateHomeRoot", std::nullopt, "/", "/h", "/tarnwick"},
                      FolderCase{"StateHomeWithoutHome", std::nullopt, "/x", nullptr, "/x/tarnwick"},
                      FolderCase{"StateHomeEmpty", std::nullopt, "", "/h", "/h/.local/state/tarnwick"},
                      FolderCase{"StateHomeRelative", std::nullopt, "x/state", "/h", "/h/.local/state/tarnwick"},
                      FolderCase{"StateHomeUnset", std::nullopt, nullptr, "/h/", "/h/.local/state/tarnwick"},
                      FolderCase{"HomeRelative", std::nullopt, "x", "h", std::nullopt},
                      FolderCase{"HomeEmpty", std::nullopt, nullptr, "", std::nullopt},
                      FolderCase{"NeitherSet", std::nullopt, nullptr, nullptr, std::nullopt}));

// ---- findJournalToResume and pruning

class JournalSearchTest : public JournalFolderTest {
 protected:
  // A journal with one key, its modification time set to `modified`.
  std::string journal(const std::string& key, long long modified, bool finish = false) {
    JournalOptions options;
    options.printerTarget = "record.txt";
    auto writer = JournalWriter::create(dir_.string(), kVersion, options);
    writer->key(key);
    if (finish) writer->finished();
    // The path is copied out while the writer still exists. The writer then goes before the time
    // is set, so that the journal is no longer held and nothing it writes can replace `modified`.
    std::string p = writer->path();
    writer.reset();
    setModified(p, modified);
    return p;
  }

  JournalContents found() {
    auto r = findJournalToResume(dir_.string(), kVersion);
    // An ASSERT would not compile in a function that returns a value. A wrong answer is recorded
    // here and an empty JournalContents returned, so std::get cannot throw and the test goes on to
    // its own checks.
    EXPECT_TRUE(std::holds_alternative<JournalContents>(r)) << describe(r);
    return std::holds_alternative<JournalContents>(r) ? std::get<JournalContents>(r) : JournalContents{};
  }

  JournalProblem problem() {
    auto r = findJournalToResume(dir_.string(), kVersion);
    EXPECT_TRUE(std::holds_alternative<JournalProblem>(r)) << describe(r);
    return std::holds_alternative<JournalProblem>(r) ? std::get<JournalProblem>(r) : JournalProblem{};
  }
};

TEST_F(JournalSearchTest, NothingToResumeInAnEmptyOrMissingFolder) {
  EXPECT_EQ(problem().line, "tarnwick: no unfinished battle to resume in " + dir_.string());
  // The folder is no longer empty, but holds a foreign file and a finished journal: neither is a
  // battle to resume.
  writeBytes(dir_ / "notes.txt", "not a journal");
  journal("x", 1000, true);
  EXPECT_EQ(problem().kind, Kind::NothingToResume);

  // Two levels are missing, so the check on the upper one below also catches a search that makes
  // parent folders.
  const fs::path missing = dir_ / "missing" / "tarnwick";
  auto r = findJournalToResume(missing.string(), kVersion);
  ASSERT_TRUE(std::holds_alternative<JournalProblem>(r)) << describe(r);
  EXPECT_EQ(std::get<JournalProblem>(r).kind, Kind::NothingToResume);
  EXPECT_EQ(std::get<JournalProblem>(r).line, "tarnwick: no unfinished battle to resume in " + missing.string());
  EXPECT_FALSE(fs::exists(dir_ / "missing")) << "looking made the folder";
}

TEST_F(JournalSearchTest, TakesTheMostRecentUnfinishedJournal) {
  journal("a", 1000);
  const std::string second = journal("b", 2000);
  journal("c", 3000, /*finish=*/true);
  writeBytes(dir_ / "notes.txt", "newest of all, and no journal");
  // Both decoys are newer than the journals at 1000, 2000 and 3000, so a search that went by time
  // alone would pick one of them.
  setModified(dir_ / "notes.txt", 5000);
  // An unfinished journal under a name no run gives is not one of ours.
  fs::copy_file(second, dir_ / "copy.journal");
  setModified(dir_ / "copy.journal", 5000);

  const auto before = listing(dir_);
  JournalContents c = found();
  EXPECT_EQ(c.path, second);
  EXPECT_EQ(c.keys, std::vector<std::string>{"b"});
  EXPECT_EQ(listing(dir_), before);
}

TEST_F(JournalSearchTest, TiesInTimeGoToTheLaterName) {
  // The set sorts the paths, so its last element is the later name whatever order the three were
  // created in.
  std::set<std::string> paths = {journal("a", 2000), journal("b", 2000), journal("c", 2000)};
  EXPECT_EQ(found().path, *paths.rbegin());
}

TEST_F(JournalSearchTest, TheNewestBattleHeldByARunningProgramIsReportedNotPassedOver) {
  const std::string older = journal("a", 1000);
  // Its modification time is the present, far later than 1000, and the open writer holds it.
  auto running = JournalWriter::create(dir_.string(), kVersion, JournalOptions{});
  const std::string runningPath = running->path();
  const std::string inUse = "tarnwick: " + runningPath + ": is in use by a running tarnwick";
  JournalProblem p = problem();
  EXPECT_EQ(p.kind, Kind::InUse);
  EXPECT_EQ(p.line, inUse) << "an older battle must not be resumed in its place";

  // Both held: the newest is named.
  auto resuming = JournalWriter::reopen(std::get<JournalContents>(readJournal(older, kVersion)));
  // Set back to 1000 so that this journal stays the older of the two, whatever reopening wrote to
  // it.
  setModified(older, 1000);
  EXPECT_EQ(problem().line, inUse);
  resuming.reset();

  // A held journal older than the newest unfinished one is not the one meant.
  setModified(runningPath, 500);
  EXPECT_EQ(found().path, older);

  // A program whose battle ended for good, still closing its printer, holds
  // no battle to resume.
  running->key("b");
  // These two writes make the running journal the newest again, while its writer still holds it.
  running->finished();
  // The file is still in the folder, so the search below has to pass it over for its finished
  // record and not because it is gone.
  ASSERT_EQ(listing(dir_).count(fs::path(runningPath).filename().string()), 1u);
  EXPECT_EQ(found().path, older);

  running.reset();
  // The answer is the same once nobody holds the finished journal.
  EXPECT_EQ(found().path, older);
}

TEST_F(JournalSearchTest, ABadMostRecentJournalIsReportedNotPassedOver) {
  journal("a", 1000);
  const std::string bad = journal("b", 2000);
  std::string bytes = fileBytes(bad);
  // The last ten bytes are a space, eight of check and the newline, so the twelfth from the end is
  // the first digit of "key 62". The flip makes it "key 72", still a well-formed key, and only the
  // check can tell.
  bytes[bytes.size() - 12] ^= 0x01;  // inside the key's record
  writeBytes(bad, bytes);
  setModified(bad, 2000);
  JournalProblem p = problem();
  EXPECT_EQ(p.kind, Kind::Damaged);
  // rfind with position 0 matches at the start or not at all, so this tests a prefix and leaves
  // the rest of the message open.
  EXPECT_EQ(p.line.rfind("tarnwick: " + bad + ": damaged at line 4", 0), 0u) << p.line;
}

TEST_F(JournalSearchTest, PassesOverAJournalCutOffAsItWasMade) {
  const std::string older = journal("a", 1000);
  const std::string newer = journal("b", 2000);
  // Only the header line is left, without the options and printer records that complete a head.
  // Though newer, it holds nothing to resume.
  writeBytes(newer, journal::encodeLine("tarnwick-journal 1.0.0"));
  setModified(newer, 2000);
  EXPECT_EQ(found().path, older);
}

TEST_F(JournalSearchTest, PruningKeepsTheTwentyNewestFinishedAndNothingElseGoes) {
  // One journal of each sort is made by the real writer, read into memory and removed. The test
  // then writes the bytes under names and times of its own choosing.
  const std::string unfinishedPath = journal("x", 1);
  const std::string unfinished = fileBytes(unfinishedPath);
  fs::remove(unfinishedPath);
  const std::string finishedPath = journal("f", 1, /*finish=*/true);
  const std::string finished = fileBytes(finishedPath);
  fs::remove(finishedPath);
  auto name = [](int i) { return "20240101-000000-1-" + std::to_string(i) + ".journal"; };

  std::set<std::string> kept;
  // 25 finished journals, the newest with the highest numbers; unfinished
  // ones among them count for nothing and stay.
  for (int i = 1; i <= 25; ++i) {
    // Times run from 1001 to 1025, so numbers 6 to 25 are the twenty to keep and 1 to 5 must go.
    writeBytes(dir_ / name(i), finished);
    setModified(dir_ / name(i), 1000 + i);
    if (i > 5) kept.insert(name(i));
  }
  // One is older than the finished journals, one falls among them and one is newer than them. If
  // the last two took places among the twenty, finished journals 6 and 7 would go as well.
  for (auto [i, modified] : {std::pair{30, 500}, std::pair{31, 1012}, std::pair{32, 1030}}) {
    writeBytes(dir_ / name(i), unfinished);
    setModified(dir_ / name(i), modified);
    kept.insert(name(i));
  }
  // Old files that do not read as finished journals of this version stay too.
  const std::string otherVersion = journal::encodeLine("tarnwick-journal 0.9") +
                                   finished.substr(finished.find('\n') + 1);
  std::string damagedEnd = finished;
  damagedEnd[damagedEnd.size() - 3] ^= 0x01;  // in the finished record's check
  // The first three have a name of the right form but another version, a failed check at the end,
  // or no head. The last two are sound finished journals under names of another form.
  const std::pair<std::string, std::string> others[] = {
      {name(40), otherVersion},
      {name(41), damagedEnd},
      {name(42), journal::encodeLine("finished")},
      {"notes.journal", finished},
      {"20240101-000000-1-43.journal.bak", finished},
  };
  for (const auto& [n, bytes] : others) {
    writeBytes(dir_ / n, bytes);
    // At 100 these are older than the twenty-five above, so they would be among the first to go if
    // they were counted.
    setModified(dir_ / n, 100);
    kept.insert(n);
  }

  // Only the ends of a journal are read: one that ended for good goes even
  // with a line inside it damaged.
  std::string damagedInside = finished;
  // The flipped byte is the first digit of the key's hex, well before the finished record. The
  // name is left out of `kept`, because this journal must go.
  damagedInside[damagedInside.find("key") + 4] ^= 0x01;
  writeBytes(dir_ / name(44), damagedInside);
  setModified(dir_ / name(44), 100);

  auto running = JournalWriter::create(dir_.string(), kVersion, JournalOptions{});
  kept.insert(fs::path(running->path()).filename().string());
  // No count is passed, so the twenty kept here are the function's default.
  pruneFinishedJournals(dir_.string(), kVersion);
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, kept);
  // The files that stay must also keep their bytes, not just their names.
  for (const auto& [n, bytes] : others) EXPECT_EQ(fileBytes(dir_ / n), bytes) << n;
}

}  // namespace
}  // namespace tarnwick
