// The unfinished journals of a folder as --list and the offer at start see
// them, setting one aside, and the removal of those left for a month.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "journal/journal_folder.h"
#include "journal/journal_format.h"
#include "journal/journal_reader.h"
#include "journal/journal_summary.h"
#include "journal/journal_writer.h"
#include "journal/old_journals.h"
#include "journal/set_aside.h"
#include "journal_test_folder.h"
#include "memory_probe.h"
#include "system/file_descriptor.h"

namespace tarnwick {
namespace {

// Builds journals of chosen age, contents, mode and lock state in a temporary folder, then checks
// which of them are listed, offered, passed over or removed. The journal() helper writes through a
// real JournalWriter, lets the writer go so that its lock is released, and sets the modification
// time last, because order and age are taken from that time. Ages count back from the fixed kNow,
// which is also handed to the removal as the present. A test that needs a journal in use keeps a
// writer or a locked descriptor alive until its check is done.
constexpr long long kNow = 1'800'000'000;
constexpr long long kDay = 24 * 60 * 60;

class JournalSummaryTest : public JournalFolderTest {
 protected:
  // A journal with the given keys, its modification time set to `modified`.
  std::string journal(const std::string& keys, long long modified, bool finish = false) {
    JournalOptions options;
    options.printerTarget = "/var/record.txt";
    auto writer = JournalWriter::create(dir_.string(), kVersion, options);
    // One key record for each character, so " nA" gives the three keys " ", "n" and "A", and ""
    // gives a journal without keys.
    for (char k : keys) writer->key(std::string(1, k));
    if (finish) writer->finished();
    // The path is copied while the writer still lives. The writer goes before the time is set, so
    // that nothing it does can move the modification time afterwards and the journal is no longer
    // locked.
    std::string p = writer->path();
    writer.reset();
    setModified(p, modified);
    return p;
  }

  std::vector<JournalSummary> summaries() { return summariesIn(dir_.string()); }

  static std::vector<JournalSummary> summariesIn(const std::string& folder) {
    std::vector<JournalSummary> out;
    // The callback gets a summary it may change, so it can be moved out instead of copied with all
    // its keys. The check covers the result of the walk itself, which is true for a missing folder
    // too.
    EXPECT_TRUE(forEachUnfinishedJournal(folder, kVersion, [&](JournalSummary& s) { out.push_back(std::move(s)); }));
    return out;
  }

  static std::vector<std::string> paths(const std::vector<JournalSummary>& s) {
    std::vector<std::string> out;
    for (const JournalSummary& j : s) out.push_back(j.path);
    return out;
  }

  // A file that cannot be examined gives -1, which no real size equals, so a comparison with it
  // fails instead of passing by chance.
  static off_t sizeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
  }

  bool exists(const std::string& path) const { return ::access(path.c_str(), F_OK) == 0; }
};

TEST_F(JournalSummaryTest, NoneInAMissingOrEmptyFolder) {
  EXPECT_TRUE(summariesIn((dir_ / "missing").string()).empty());
  EXPECT_TRUE(summaries().empty());
}

TEST_F(JournalSummaryTest, UnfinishedOnesMostRecentFirstWithWhatTheyHold) {
  std::string older = journal(" y", kNow - 100);
  // Finished, and dated between the other two: were it listed, it would stand in the middle of the
  // expected order.
  journal(" n", kNow - 50, /*finish=*/true);
  std::string newer = journal(" nA", kNow - 10);
  // The listing includes the folder itself, so even a file made and removed again during the
  // summing up would show, in the folder's modification time.
  auto before = listing(dir_);
  std::vector<JournalSummary> s = summaries();
  EXPECT_EQ(paths(s), (std::vector<std::string>{newer, older}));
  ASSERT_EQ(s.size(), 2u);
  const JournalSummary& j = s[0];
  EXPECT_EQ(j.state, JournalSummary::State::Unfinished);
  EXPECT_EQ(j.lastWrite, kNow - 10);
  EXPECT_EQ(j.size, sizeOf(newer));
  EXPECT_TRUE(j.own);
  EXPECT_FALSE(j.inUse);
  EXPECT_FALSE(j.setAside);
  ASSERT_TRUE(j.contents.has_value());
  EXPECT_EQ(j.contents->keys, (std::vector<std::string>{" ", "n", "A"}));
  EXPECT_EQ(j.contents->destinations.back().target, "/var/record.txt");
  // The time the run began, from the journal's name.
  ASSERT_TRUE(j.began.has_value());
  // The name starts with date and time, as in 20260101-000000-1-1.journal: characters 0 to 3 are
  // the year and 11 to 12 the minutes. tm_year counts from 1900, hence the sum below.
  std::string name = std::filesystem::path(newer).filename().string();
  EXPECT_EQ(j.began->tm_year + 1900, std::stoi(name.substr(0, 4)));
  EXPECT_EQ(j.began->tm_min, std::stoi(name.substr(11, 2)));
  EXPECT_TRUE(isOfferable(j));
  EXPECT_EQ(listing(dir_), before) << "summing up changes nothing";
}

TEST_F(JournalSummaryTest, OneHeldByARunningProgramIsReadAndMarkedInUse) {
  JournalOptions options;
  // The writer stays alive to the end of the test and so keeps its lock. The summary must still
  // read the keys written so far, without waiting for the lock.
  auto running = JournalWriter::create(dir_.string(), kVersion, options);
  running->key(" ");
  running->key("x");
  std::vector<JournalSummary> s = summaries();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(s[0].inUse);
  ASSERT_TRUE(s[0].contents.has_value());
  EXPECT_EQ(s[0].contents->keys, (std::vector<std::string>{" ", "x"}));
  EXPECT_FALSE(isOfferable(s[0]));
}

TEST_F(JournalSummaryTest, DamagedAndOtherVersionsAreListedNotFatal) {
  std::string sound = journal(" a", kNow - 30);
  std::string damaged = journal(" a", kNow - 20);
  std::string bytes = fileBytes(damaged);
  // Flipping one bit leaves the length and the number of lines as they were, so the journal fails
  // on its check sum and not as one cut short.
  bytes[bytes.size() - 3] ^= 1;  // the last line's check no longer holds
  writeBytes(damaged, bytes);
  // Writing the bytes back gave the file the present time; without this the order expected below
  // would not hold.
  setModified(damaged, kNow - 20);
  std::string other = path("20260101-000000-1-1.journal");
  writeBytes(other, fileBytes(sound));
  std::string header = std::string("tarnwick-journal ") + kVersion;
  bytes = fileBytes(other);
  // The new first line is encoded afresh, so its own check holds, and the lines after the first
  // newline are kept as they were. The version is then the one thing wrong with this journal.
  writeBytes(other, journal::encodeLine("tarnwick-journal 0.9") + bytes.substr(bytes.find('\n') + 1));
  setModified(other, kNow - 10);
  std::vector<JournalSummary> s = summaries();
  ASSERT_EQ(paths(s), (std::vector<std::string>{other, damaged, sound}));
  EXPECT_EQ(s[0].state, JournalSummary::State::OtherVersion);
  EXPECT_NE(s[0].problem.find("written by tarnwick 0.9"), std::string::npos) << s[0].problem;
  EXPECT_EQ(s[1].state, JournalSummary::State::Damaged);
  EXPECT_NE(s[1].problem.find("check sum does not match"), std::string::npos) << s[1].problem;
  EXPECT_EQ(s[1].problem.find(damaged), std::string::npos) << "the path is not repeated: " << s[1].problem;
  EXPECT_FALSE(isOfferable(s[0]));
  EXPECT_FALSE(isOfferable(s[1]));
  EXPECT_TRUE(isOfferable(s[2]));
}

TEST_F(JournalSummaryTest, AJournalOthersMayWriteIsNotTheUsersOwn) {
  std::string p = journal(" a", kNow);
  // Mode 0620 adds write permission for the group. That alone makes the journal count as not the
  // user's own, although the owner and the contents are unchanged.
  ASSERT_EQ(::chmod(p.c_str(), 0620), 0);
  std::vector<JournalSummary> s = summaries();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_FALSE(s[0].own);
  EXPECT_FALSE(isOfferable(s[0]));
}

TEST_F(JournalSummaryTest, SetAsideUntilTheJournalGrows) {
  std::string p = journal("ab", kNow);
  // Just the journal's entry is compared, not the whole listing, because the mark is a new file
  // beside it and changes the folder.
  auto journalBefore = listing(dir_)[std::filesystem::path(p).filename().string()];
  // The mark holds the size the journal has now. It counts as long as the journal still has that
  // size, so resuming ends it without anyone having to delete it.
  ASSERT_TRUE(setAside(p, sizeOf(p)));
  EXPECT_EQ(listing(dir_)[std::filesystem::path(p).filename().string()], journalBefore)
      << "the journal itself is not touched";
  EXPECT_TRUE(isSetAside(p, sizeOf(p)));
  std::vector<JournalSummary> s = summaries();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(s[0].setAside);
  EXPECT_FALSE(isOfferable(s[0]));

  // Resumed since: the journal is longer than when it was set aside.
  {
    // Appends one well-formed record, so the journal grows but stays sound. The mark is still
    // there and now names a size that is too small.
    FileDescriptor fd(::open(p.c_str(), O_WRONLY | O_APPEND));
    std::string line = journal::encodeLine("resumed");
    ASSERT_EQ(::write(fd.get(), line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }
  EXPECT_FALSE(isSetAside(p, sizeOf(p)));
  s = summaries();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_FALSE(s[0].setAside);

  // An outdated mark is ignored but stays on the disk until it is cleared.
  clearSetAside(p);
  EXPECT_FALSE(exists(setAsideMarkPath(p)));
}

TEST_F(JournalSummaryTest, AMarkThatIsNotWholeDoesNotSetAside) {
  std::string p = journal(" a", kNow);
  // In turn: an empty mark, a number without its closing newline, text that is no number, and a
  // negative number. A mark cut short while it was written must not hide a battle.
  for (const char* mark : {"", "12", "x\n", "-1\n"}) {
    writeBytes(setAsideMarkPath(p), mark);
    EXPECT_FALSE(isSetAside(p, sizeOf(p))) << "mark '" << mark << "'";
  }
  // The whole form, the exact size and a newline, is accepted at the same path, so the refusals
  // above are due to what the marks held.
  writeBytes(setAsideMarkPath(p), std::to_string(sizeOf(p)) + "\n");
  EXPECT_TRUE(isSetAside(p, sizeOf(p)));
}

TEST_F(JournalSummaryTest, OldUnfinishedJournalsGoAfterThirtyDays) {
  // The two sides of the limit: 29 days old stays, 31 days old goes.
  std::string recent = journal(" a", kNow - 29 * kDay);
  std::string old = journal(" b", kNow - 31 * kDay);
  std::string oldAside = journal(" c", kNow - 40 * kDay);
  ASSERT_TRUE(setAside(oldAside, sizeOf(oldAside)));
  // Journal and mark are both past thirty days here. The mark's own age counts as well, as the
  // next journal shows: it is 60 days old, but its mark is one day old and keeps it.
  setModified(setAsideMarkPath(oldAside), kNow - 31 * kDay);
  // Left for a long time, but set aside only yesterday: the referee has just seen it.
  std::string justSetAside = journal(" d", kNow - 60 * kDay);
  ASSERT_TRUE(setAside(justSetAside, sizeOf(justSetAside)));
  setModified(setAsideMarkPath(justSetAside), kNow - kDay);
  std::string oldFinished = journal(" e", kNow - 90 * kDay, /*finish=*/true);
  std::string oldDamaged = journal(" f", kNow - 90 * kDay);
  // The added line has no valid check, which makes the journal damaged. Its time has to be set
  // back after the write, or it would stay merely for being new.
  writeBytes(oldDamaged, fileBytes(oldDamaged) + "garbage\n");
  setModified(oldDamaged, kNow - 90 * kDay);
  std::string oldOthers = journal(" g", kNow - 90 * kDay);
  ASSERT_EQ(::chmod(oldOthers.c_str(), 0660), 0);
  // A mark named after a journal that does not exist. The other file has the same ending, but what
  // stands before it is no journal name.
  std::string stray = path("20250101-000000-1-1.journal.set-aside");
  writeBytes(stray, "10\n");
  std::string notOurs = path("notes.set-aside");
  writeBytes(notOurs, "mine\n");

  JournalOptions options;
  auto running = JournalWriter::create(dir_.string(), kVersion, options);
  std::string held = running->path();
  // Old enough to go by its date, so the lock held by the live writer is the one thing that keeps
  // it.
  setModified(held, kNow - 90 * kDay);

  removeOldUnfinishedJournals(dir_.string(), kVersion, kNow);

  EXPECT_TRUE(exists(recent));
  EXPECT_FALSE(exists(old));
  EXPECT_FALSE(exists(oldAside));
  EXPECT_FALSE(exists(setAsideMarkPath(oldAside)));
  EXPECT_TRUE(exists(justSetAside));
  EXPECT_TRUE(exists(setAsideMarkPath(justSetAside)));
  EXPECT_TRUE(exists(oldFinished)) << "finished ones are counted, not aged";
  EXPECT_TRUE(exists(oldDamaged)) << "a damaged journal is left for the user";
  EXPECT_TRUE(exists(oldOthers)) << "one others may write is not taken for ours";
  EXPECT_TRUE(exists(held)) << "a running program's journal stays";
  EXPECT_FALSE(exists(stray)) << "a mark whose journal is gone";
  EXPECT_TRUE(exists(notOurs)) << "nothing not named as ours is touched";
}

TEST_F(JournalSummaryTest, ARunCutOffAtItsTitleIsLeftOutAndGoesUnlessHeld) {
  // The second key makes this one a battle. The next two hold no key and a single space, which is
  // as far as the title.
  std::string battle = journal(" n", kNow - 40);
  std::string noKey = journal("", kNow - 30);
  std::string titleKey = journal(" ", kNow - 20);
  ASSERT_TRUE(setAside(titleKey, sizeOf(titleKey)));
  auto running = JournalWriter::create(dir_.string(), kVersion, JournalOptions{});
  running->key(" ");
  const std::string held = running->path();
  setModified(held, kNow - 10);

  // Listing is what removes the two journals here; no separate tidying is called. The held one is
  // in the same state but locked, so it is left out of the list and stays on the disk.
  EXPECT_EQ(paths(summaries()), std::vector<std::string>{battle});
  EXPECT_FALSE(exists(noKey));
  EXPECT_FALSE(exists(titleKey));
  EXPECT_FALSE(exists(setAsideMarkPath(titleKey))) << "its mark goes with it";
  EXPECT_TRUE(exists(held)) << "a running program's journal stays, though it is not listed";
  EXPECT_TRUE(exists(battle));

  // Told apart as cheaply when only counted: by its first keys.
  std::string another = journal("", kNow - 5);
  std::vector<JournalEntry> entries;
  ASSERT_TRUE(listJournals(dir_.string(), entries));
  std::vector<std::string> offerable;
  for (const JournalEntry& e : entries) {
    if (looksOfferable(e, kVersion)) offerable.push_back(e.path);
  }
  EXPECT_EQ(offerable, std::vector<std::string>{battle});
  EXPECT_FALSE(exists(another));
  EXPECT_TRUE(exists(held));
}

TEST_F(JournalSummaryTest, OnlyThoseThatWouldBeOfferedLookOfferable) {
  // One journal that would be offered and four that each miss it for a single reason: finished,
  // set aside, writable by the group, and locked.
  std::string sound = journal(" n", kNow - 60);
  std::string finished = journal(" n", kNow - 50, /*finish=*/true);
  std::string aside = journal(" n", kNow - 40);
  ASSERT_TRUE(setAside(aside, sizeOf(aside)));
  std::string others = journal(" n", kNow - 30);
  ASSERT_EQ(::chmod(others.c_str(), 0620), 0);
  std::string held = journal(" n", kNow - 20);
  // An flock belongs to the opened file, not to the process, so this lock also keeps out a second
  // open made by the same test. Opening for reading is enough to take it exclusively.
  FileDescriptor holder(::open(held.c_str(), O_RDONLY));
  ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
  std::vector<JournalEntry> entries;
  ASSERT_TRUE(listJournals(dir_.string(), entries));
  std::vector<std::string> offerable;
  for (const JournalEntry& e : entries) {
    if (looksOfferable(e, kVersion)) offerable.push_back(e.path);
  }
  EXPECT_EQ(offerable, std::vector<std::string>{sound});
}

// A start that has chosen a journal (to offer it or to resume it) holds its
// lock; so may a program reading a finished one. Tidying passes over both.
TEST_F(JournalSummaryTest, TidyingPassesOverAJournalSomeoneHolds) {
  std::string old = journal(" b", kNow - 31 * kDay);
  FileDescriptor taken;
  // On success the lock passes to the descriptor given and lasts as long as that is open. The
  // second attempt opens the file anew and is refused, though it comes from the same process.
  JournalReading reading = takeJournal(old, kVersion, taken);
  ASSERT_TRUE(taken.valid()) << describe(reading.result);
  FileDescriptor other;
  EXPECT_EQ(std::get<JournalProblem>(takeJournal(old, kVersion, other).result).kind, JournalProblem::Kind::InUse)
      << "taken once only";
  removeOldUnfinishedJournals(dir_.string(), kVersion, kNow);
  EXPECT_TRUE(exists(old)) << "an old battle on a start's screen stays";
  // Closing the descriptor releases the lock. The same call with the same time now removes the
  // journal, so its age was never what kept it.
  taken.reset();
  removeOldUnfinishedJournals(dir_.string(), kVersion, kNow);
  EXPECT_FALSE(exists(old)) << "let go, it goes";

  std::string finished = journal(" e", kNow, /*finish=*/true);
  FileDescriptor reader(::open(finished.c_str(), O_RDONLY));
  // A shared lock, as a reader would take. It still blocks the exclusive one, and pruning with a
  // count of 0 would otherwise leave no finished journal.
  ASSERT_EQ(::flock(reader.get(), LOCK_SH), 0);
  pruneFinishedJournals(dir_.string(), kVersion, 0);
  EXPECT_TRUE(exists(finished)) << "pruning takes the lock itself before it removes";
  reader.reset();
  pruneFinishedJournals(dir_.string(), kVersion, 0);
  EXPECT_FALSE(exists(finished));
}

// Read one at a time: the memory a start takes does not grow with what the
// other journals hold.
TEST_F(JournalSummaryTest, JournalsAreSummedUpOneAtATime) {
  if (!kFreedMemoryIsReused) GTEST_SKIP() << "what is held at once cannot be told from what was freed";
  constexpr int kJournals = 16;
  constexpr size_t kKeys = 150'000;  // each kept costs more than 4 MiB
  std::string bytes = fileBytes(journal(" n", kNow));
  // The keys follow the two of the model journal, so each copy holds 150,002. The 61 is the letter
  // a in hexadecimal.
  for (size_t i = 0; i < kKeys; ++i) bytes += journal::encodeLine("key 61");
  for (int i = 0; i < kJournals; ++i) {
    // The numbers run from 10 to 25, so each copy has a name of its own.
    std::string p = path("20240101-000000-1-" + std::to_string(i + 10) + ".journal");
    writeBytes(p, bytes);
  }
  // The model text is several hundred thousand bytes at the least; it is given back so that it
  // does not weigh on the measurement.
  bytes.clear();
  bytes.shrink_to_fit();
  size_t seen = 0, keys = 0;
  std::optional<int64_t> growth = peakMemoryGrowth([&] {
    forEachUnfinishedJournal(dir_.string(), kVersion, [&](JournalSummary& s) {
      ++seen;
      if (s.contents) keys += s.contents->keys.size();
    });
    // The model journal is read as well, which makes 17 journals and 16 * 150,002 + 2 = 2,400,034
    // keys. Without this check, a walk that stopped early would pass for a thrifty one.
    if (seen != kJournals + 1 || keys != kJournals * (kKeys + 2) + 2) throw std::runtime_error("not all read");
  });
  ASSERT_TRUE(growth.has_value()) << "not every journal was read through";
  // The bound is 24 MiB. Sixteen journals kept together would take more than 16 * 4 = 64 MiB, so
  // holding them all cannot slip under it.
  EXPECT_LT(*growth, int64_t{24} << 20);
}

}  // namespace
}  // namespace tarnwick
