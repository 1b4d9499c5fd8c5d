// Writing a journal: what it writes reads back whole, its file and folder
// are the user's alone, its name is never shared, its lock keeps a second
// run out, and a failing disk stops it without stopping the battle.
#include "journal/journal_writer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "journal/journal_folder.h"
#include "journal/journal_format.h"
#include "journal/journal_reader.h"
#include "journal_test_folder.h"
#include "terminal/keys.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// Drives JournalWriter against real files and reads the results back with the journal reader, or
// compares folder listings where nothing may have changed. A writer holds its journal's lock while
// it lives, so tests let it go before reading, or keep it to see a second reader or writer
// refused. Forked children show that names and locks hold between processes, and a lowered file
// size limit stands in for a full disk. Failures come in two kinds: arguments that break the
// format throw, while a failed write in a running journal stops the journal and leaves the caller
// going.
JournalOptions fileOptions() {
  JournalOptions o;
  o.printerTarget = "tarnwick-record.txt";
  return o;
}

mode_t modeOf(const fs::path& p) {
  // The mask drops the file type bits, so the result compares directly with values such as 0700
  // while set-id and sticky bits would still show.
  struct stat st;
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

bool sameTime(const TimeOfDay& a, const TimeOfDay& b) {
  return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds && a.hundredths == b.hundredths;
}

using JournalWriterTest = JournalFolderTest;

TEST_F(JournalWriterTest, WhatIsWrittenReadsBack) {
  JournalOptions options;
  options.width = 40;
  options.fixedTime = TimeOfDay{12, 34, 56, 78};
  options.printerIsCommand = true;
  // A newline, a control byte, spaces and quotes would each upset a plain text line. Targets are
  // written in hexadecimal, so the newline becomes 0a and cannot end the record early.
  options.printerTarget = "lpr -P hall\n\x01 'x y'";
  auto writer = JournalWriter::create(dir_.string(), kVersion, options);

  std::vector<std::string> keys;
  // Every single byte is a valid key, the zero byte and the newline included. With the four
  // special keys below that makes 260.
  for (int b = 0; b < 256; ++b) keys.push_back(std::string(1, static_cast<char>(b)));
  for (unsigned char code : {keys::kEnd, keys::kCtrlHome, static_cast<unsigned char>(0), keys::kOther}) {
    keys.push_back(keys::special(code));
  }
  const std::vector<TimeOfDay> times = {{0, 0, 0, 0}, {23, 59, 59, 99}, {7, 8, 9, 5}};
  writer->timeOfDay(times[0]);
  for (size_t i = 0; i < keys.size(); ++i) {
    writer->key(keys[i]);
    // A time between two keys. The reader puts keys and times in separate lists, each in its own
    // order, so this must not disturb either.
    if (i == 100) writer->timeOfDay(times[1]);
  }
  // This counts for the destination made from the options, which starts at offset 0. Later calls
  // apply to the destination named last.
  writer->delivered(10);
  // The offset 25 is where this destination takes over in the whole stream of output. Amounts
  // delivered and opened are counted along that same stream and do not start again at 0.
  writer->destination(false, "/srv/record \xc3\xb8.txt", 25);
  writer->opened(1234, 2049, 77, 25);
  writer->delivered(30);
  writer->opened(9999, 1, 1, 30);  // opened again after a resume: the latest opening counts
  writer->delivered(40);
  writer->destination(false, "/dev/usb/lp0", 40);
  // A start size of -1 is accepted and comes back as -1, distinct from no opening at all, which
  // leaves the field empty. Anything lower is refused, as a later test shows with -2.
  writer->opened(-1, 5, 6, 40);
  writer->timeOfDay(times[2]);
  // Checked before reading, since a writer that met a failing disk removes its journal and the
  // cause would then be lost.
  ASSERT_FALSE(writer->failed()) << writer->failure();

  const std::string path = writer->path();
  // The lock has to go first; readJournal would otherwise answer that the journal is in use.
  writer.reset();
  auto read = readJournal(path, kVersion);
  const auto* c = std::get_if<JournalContents>(&read);
  ASSERT_NE(c, nullptr) << describe(read);
  EXPECT_EQ(c->version, kVersion);
  EXPECT_EQ(c->options.width, 40);
  ASSERT_TRUE(c->options.fixedTime.has_value());
  EXPECT_TRUE(sameTime(*c->options.fixedTime, *options.fixedTime));
  EXPECT_TRUE(c->options.printerIsCommand);
  EXPECT_EQ(c->options.printerTarget, options.printerTarget);
  EXPECT_EQ(c->keys, keys);
  ASSERT_EQ(c->times.size(), times.size());
  for (size_t i = 0; i < times.size(); ++i) EXPECT_TRUE(sameTime(c->times[i], times[i])) << i;

  ASSERT_EQ(c->destinations.size(), 3u);
  const JournalDestination& command = c->destinations[0];
  EXPECT_TRUE(command.isCommand);
  EXPECT_EQ(command.target, options.printerTarget);
  EXPECT_EQ(command.streamOffset, 0u);
  // This destination was never opened, so it has no start size. Its delivered amount is still the
  // 10 from before the second destination was named.
  EXPECT_FALSE(command.startSize.has_value());
  EXPECT_EQ(command.delivered, std::optional<uint64_t>(10));
  const JournalDestination& file = c->destinations[1];
  EXPECT_FALSE(file.isCommand);
  EXPECT_EQ(file.target, "/srv/record \xc3\xb8.txt");
  EXPECT_EQ(file.streamOffset, 25u);
  // Size, device, inode and offset all come from the second opening: 9999, 1, 1 and 30 in place of
  // 1234, 2049, 77 and 25.
  EXPECT_EQ(file.startSize, std::optional<int64_t>(9999));
  EXPECT_EQ(file.dev, std::optional<uint64_t>(1));
  EXPECT_EQ(file.ino, std::optional<uint64_t>(1));
  EXPECT_EQ(file.openedAt, std::optional<uint64_t>(30));
  EXPECT_EQ(file.delivered, std::optional<uint64_t>(40));
  const JournalDestination& device = c->destinations[2];
  EXPECT_EQ(device.streamOffset, 40u);
  EXPECT_EQ(device.startSize, std::optional<int64_t>(-1));
  EXPECT_EQ(device.openedAt, std::optional<uint64_t>(40));
  // Empty, not 40: the stream had reached 40 when this destination took over, but nothing was
  // reported delivered to it.
  EXPECT_FALSE(device.delivered.has_value());

  EXPECT_FALSE(c->finished);
  EXPECT_FALSE(c->tornTail);
  // The valid part reaches the end of the file, so no bytes are left over as an incomplete last
  // record.
  EXPECT_EQ(c->validLength, fs::file_size(c->path));
}

TEST_F(JournalWriterTest, FinishedIsTheLastRecord) {
  auto writer = JournalWriter::create(dir_.string(), kVersion, fileOptions());
  writer->key("e");
  writer->finished();
  // The call is silently ignored. A record after the closing one would show up in the keys
  // compared at the end.
  writer->key("x");  // after the end: writes nothing
  const std::string path = writer->path();
  writer.reset();

  // readJournal serves resuming and so refuses a finished journal. parseJournal below works on the
  // bytes alone and still returns the contents, with the finished flag set.
  auto read = readJournal(path, kVersion);
  const auto* p = std::get_if<JournalProblem>(&read);
  ASSERT_NE(p, nullptr) << describe(read);
  EXPECT_EQ(p->kind, JournalProblem::Kind::Finished);
  EXPECT_EQ(p->line, "tarnwick: " + path + ": already finished");

  auto parsed = parseJournal(fileBytes(path), path, kVersion).result;
  const auto* c = std::get_if<JournalContents>(&parsed);
  ASSERT_NE(c, nullptr) << describe(parsed);
  EXPECT_TRUE(c->finished);
  EXPECT_EQ(c->keys, std::vector<std::string>{"e"});
}

class JournalModeTest : public JournalFolderTest, public ::testing::WithParamInterface<mode_t> {};

TEST_P(JournalModeTest, FolderAndFileAreTheUsersAlone) {
  // The umask belongs to the whole process, so it is put back on both ways out, before FAIL leaves
  // the function.
  mode_t previous = ::umask(GetParam());
  fs::path shared = dir_ / "shared";
  // Under umask 0777 this folder is made with no permissions at all. The explicit chmod gives it a
  // known mode, and lets the writer pass through it.
  fs::create_directory(shared);
  ::chmod(shared.c_str(), 0755);
  fs::path folder = shared / "a" / "b" / "tarnwick";
  std::string path;
  try {
    // The writer is a temporary and is gone after this statement; only its path is kept.
    path = JournalWriter::create(folder.string(), kVersion, fileOptions())->path();
  } catch (const JournalError& e) {
    ::umask(previous);
    FAIL() << e.what();
  }
  ::umask(previous);
  EXPECT_EQ(fs::path(path).parent_path(), folder);
  EXPECT_EQ(modeOf(shared), 0755u) << "a folder that was there keeps its mode";
  // The missing folders on the way are made private too, not just the last one.
  EXPECT_EQ(modeOf(shared / "a"), 0700u);
  EXPECT_EQ(modeOf(shared / "a" / "b"), 0700u);
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(modeOf(path), 0600u);
}

// 0 would leave permissions too wide if the writer relied on the umask, and 0777 would take even
// the user's own away. The modes must come out the same for both and for the usual values between.
INSTANTIATE_TEST_SUITE_P(Umasks, JournalModeTest, ::testing::Values(0, 022, 077, 0777));

TEST_F(JournalWriterTest, RunsInTheSameSecondGetJournalsOfTheirOwn) {
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  // Child and parent make journals in the same folder at the same time. Their process numbers tell
  // their names apart, and the running number does so within one process.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string path = JournalWriter::create(dir_.string(), kVersion, fileOptions())->path();
    ssize_t ignored = ::write(report[1], path.data(), path.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(report[1]);
  std::vector<std::unique_ptr<JournalWriter>> writers;
  for (int i = 0; i < 4; ++i) writers.push_back(JournalWriter::create(dir_.string(), kVersion, fileOptions()));
  char buffer[4096];
  // A path is short enough for the pipe to pass it in one piece. The parent has closed its own
  // writing end, so a child that died early gives 0 here instead of a wait without end.
  ssize_t n = ::read(report[0], buffer, sizeof buffer);
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_GT(n, 0);

  // The set drops duplicates, so two journals with one name would leave fewer than the five paths
  // expected: one from the child and four from here.
  std::set<std::string> paths = {std::string(buffer, static_cast<size_t>(n))};
  for (auto& w : writers) {
    paths.insert(w->path());
    EXPECT_TRUE(isJournalFileName(fs::path(w->path()).filename().string())) << w->path();
  }
  EXPECT_EQ(paths.size(), 5u);
  for (const std::string& p : paths) EXPECT_TRUE(fs::is_regular_file(p)) << p;
  EXPECT_EQ(listing(dir_).size(), 6u);  // the five and "."
}

TEST_F(JournalWriterTest, ANameAlreadyTakenIsNeverWrittenOver) {
  // The number the next journal takes follows the last one made.
  const fs::path scratch = dir_ / "scratch";
  // Made in a folder of its own, so that it leaves nothing in the folder the test looks at.
  const std::string last =
      fs::path(JournalWriter::create(scratch.string(), kVersion, fileOptions())->path()).filename().string();
  // The number follows the last hyphen: from 20260101-000000-1-7.journal the rest is 7.journal,
  // and stoul stops at the dot with 7.
  const unsigned long n = std::stoul(last.substr(last.rfind('-') + 1));
  // Left by an earlier run whose process number was the same, this second or the next.
  std::set<std::string> taken;
  // The clock may tick over before the journal is made, so the names of this second and the next
  // are both taken. With n at 7, the numbers 8, 9 and 10 are blocked in each, six names in all.
  const std::time_t now = std::time(nullptr);
  for (std::time_t t : {now, now + 1}) {
    std::tm local{};
    ::localtime_r(&t, &local);
    for (unsigned long next = n + 1; next <= n + 3; ++next) {
      // Built by the same function that isJournalFileName goes with and with this process's
      // number, so the writer really runs into these names.
      std::string name = journalFileName(local, static_cast<long>(::getpid()), next);
      writeBytes(dir_ / name, "an earlier run's journal");
      taken.insert(name);
    }
  }
  const std::string made = JournalWriter::create(dir_.string(), kVersion, fileOptions())->path();
  EXPECT_EQ(taken.count(fs::path(made).filename().string()), 0u) << made;
  // A name that is avoided is not enough; the files there must also keep their bytes.
  for (const std::string& name : taken) EXPECT_EQ(fileBytes(dir_ / name), "an earlier run's journal") << name;
}

TEST_F(JournalWriterTest, ALiveWriterHoldsItsJournal) {
  auto writer = JournalWriter::create(dir_.string(), kVersion, fileOptions());
  writer->key("a");
  const std::string path = writer->path();
  auto held = readJournal(path, kVersion);
  const auto* p = std::get_if<JournalProblem>(&held);
  ASSERT_NE(p, nullptr) << describe(held);
  EXPECT_EQ(p->kind, JournalProblem::Kind::InUse);
  EXPECT_EQ(p->line, "tarnwick: " + path + ": is in use by a running tarnwick");

  writer.reset();
  auto released = readJournal(path, kVersion);
  ASSERT_TRUE(std::holds_alternative<JournalContents>(released)) << describe(released);

  // Resumed, it is held again: a second run resuming it is refused and changes nothing.
  auto first = JournalWriter::reopen(std::get<JournalContents>(released));
  // Taken after the first resume, which may itself write to the journal, so that the comparison
  // covers the refused attempt alone.
  const auto before = listing(dir_);
  try {
    JournalWriter::reopen(std::get<JournalContents>(released));
    ADD_FAILURE() << "a journal was resumed twice at once";
  } catch (const JournalError& e) {
    EXPECT_EQ(e.kind(), std::optional(JournalProblem::Kind::InUse));
    EXPECT_EQ(std::string(e.what()), "tarnwick: " + path + ": is in use by a running tarnwick");
  }
  EXPECT_EQ(listing(dir_), before);
  // Reading is refused just as it was under the first writer, so a resumed journal is locked as
  // firmly as a new one.
  auto whileResumed = readJournal(path, kVersion);
  ASSERT_TRUE(std::holds_alternative<JournalProblem>(whileResumed));
  EXPECT_EQ(std::get<JournalProblem>(whileResumed).kind, JournalProblem::Kind::InUse);
}

TEST_F(JournalWriterTest, TheLockIsHeldAcrossProcessesUntilTheRunIsKilled) {
  int report[2], hold[2];
  ASSERT_EQ(::pipe(report), 0);
  // The first pipe brings the journal's path to the parent. The second keeps the child waiting:
  // nothing is ever sent through it.
  ASSERT_EQ(::pipe(hold), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    ::close(hold[1]);
    auto writer = JournalWriter::create(dir_.string(), kVersion, fileOptions());
    writer->key("q");
    // Sent after the key is written, so once the parent has the path, the record is there to be
    // found.
    ssize_t ignored = ::write(report[1], writer->path().data(), writer->path().size());
    (void)ignored;
    char c;
    // The read ends when the parent's writing end closes. The child closed its own copy first, or
    // it would keep the pipe open itself and outlive a parent that failed early.
    while (::read(hold[0], &c, 1) != 0) {
    }
    ::_exit(0);
  }
  ::close(report[1]);
  ::close(hold[0]);
  char buffer[4096];
  ssize_t n = ::read(report[0], buffer, sizeof buffer);
  ::close(report[0]);
  ASSERT_GT(n, 0);
  const std::string path(buffer, static_cast<size_t>(n));

  auto held = readJournal(path, kVersion);
  ASSERT_TRUE(std::holds_alternative<JournalProblem>(held)) << describe(held);
  EXPECT_EQ(std::get<JournalProblem>(held).kind, JournalProblem::Kind::InUse);
  // The search through the folder reports the held journal as in use, and does not act as if there
  // were none.
  auto found = findJournalToResume(dir_.string(), kVersion);
  ASSERT_TRUE(std::holds_alternative<JournalProblem>(found)) << describe(found);
  EXPECT_EQ(std::get<JournalProblem>(found).kind, JournalProblem::Kind::InUse);

  ::kill(child, SIGKILL);
  int status = 0;
  // A killed process runs no destructors; the system closes its files and so drops the lock.
  // Waiting here makes sure that has happened before the journal is read again.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(hold[1]);
  auto after = readJournal(path, kVersion);
  const auto* c = std::get_if<JournalContents>(&after);
  ASSERT_NE(c, nullptr) << describe(after);
  // The key survived the kill, so it had left the process by the time key() returned and did not
  // wait in a buffer for the end of the run.
  EXPECT_EQ(c->keys, std::vector<std::string>{"q"});
}

TEST_F(JournalWriterTest, AJournalResumedElsewhereSinceItWasReadIsLeftAlone) {
  std::string path = JournalWriter::create(dir_.string(), kVersion, fileOptions())->path();
  auto read = readJournal(path, kVersion);
  ASSERT_TRUE(std::holds_alternative<JournalContents>(read)) << describe(read);
  // A copy of its own, which still describes the journal as it was before the other run below
  // added to it.
  const JournalContents stale = std::get<JournalContents>(read);
  {
    // The other run is over at the end of this block and its lock released. The refusal that
    // follows therefore rests on the journal having changed, not on a lock.
    auto other = JournalWriter::reopen(stale);
    other->key("z");
  }
  const auto before = listing(dir_);
  try {
    JournalWriter::reopen(stale);
    ADD_FAILURE() << "a journal was resumed from an old reading";
  } catch (const JournalError& e) {
    EXPECT_EQ(e.kind(), std::optional(JournalProblem::Kind::InUse));
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  EXPECT_EQ(listing(dir_), before);
}

// Lowers the file size limit for a while; beyond it a write gets EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default this signal ends the process when the limit is passed. Ignored, it leaves write
    // to fail with an error the writer can handle.
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit lower = previous_;
    // Only the soft limit goes down. The hard one stays, so the destructor may raise the soft
    // limit again without privileges.
    lower.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
  }
  // The limit is lifted before the signal's handling is restored; the other way round, a write
  // between the two could still end the process.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::signal(SIGXFSZ, previousHandler_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit previous_{};
  sighandler_t previousHandler_;
  bool ok_ = false;
};

// A journal taken under its lock is resumed only while its path still names
// it: another file put there since is neither resumed nor, when the battle
// can no longer be journaled, removed.
TEST_F(JournalWriterTest, ATakenJournalIsResumedOnlyWhereItStands) {
  const std::string path = JournalWriter::create(dir_.string(), kVersion, fileOptions())->path();
  const std::string other = JournalWriter::create(dir_.string(), kVersion, fileOptions())->path();
  FileDescriptor held;
  JournalReading taken = takeJournal(path, kVersion, held);
  ASSERT_TRUE(held.valid()) << describe(taken.result);
  // The path now leads to the second journal, while the descriptor still holds the first, which no
  // longer has a name. Both are sound journals, so just comparing the opened file with the path
  // tells them apart.
  ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
  const auto before = listing(dir_);
  try {
    JournalWriter::reopen(std::get<JournalContents>(taken.result), std::move(held));
    ADD_FAILURE() << "another file was resumed in the place of the journal read";
  } catch (const JournalError& e) {
    EXPECT_EQ(e.kind(), std::optional(JournalProblem::Kind::Missing));
    EXPECT_EQ(std::string(e.what()), "tarnwick: " + path + ": not resumed: the journal read is no longer there");
  }
  // The file at the path was not touched in the refusal: no resume record was added and it was not
  // removed.
  EXPECT_EQ(listing(dir_), before);

  // Taken where it stands, then replaced while it is written, and the disk fills up.
  taken = takeJournal(path, kVersion, held);
  ASSERT_TRUE(held.valid()) << describe(taken.result);
  auto writer = JournalWriter::reopen(std::get<JournalContents>(taken.result), std::move(held));
  // Measured after the resume, so it is the exact length of the file the writer has open, and the
  // next byte written will pass the limit.
  const uintmax_t size = fs::file_size(path);
  const std::string replacement = dir_ / "replacement";
  writeBytes(replacement, "not the battle's");
  // The writer's descriptor keeps the old file, so the key below is still tried there and not on
  // the replacement.
  ASSERT_EQ(::rename(replacement.c_str(), path.c_str()), 0);
  {
    FileSizeLimit limit(size);
    ASSERT_TRUE(limit.ok());
    // This write fails, and a failed journal is normally removed by its path. Here the path names
    // somebody else's file, so the removal must not happen.
    writer->key("b");
  }
  EXPECT_TRUE(writer->failed());
  EXPECT_EQ(fileBytes(path), "not the battle's") << "the file put at its path is not removed";
}

TEST_F(JournalWriterTest, AFullDiskStopsTheJournalOnceAndRemovesIt) {
  auto writer = JournalWriter::create(dir_.string(), kVersion, fileOptions());
  const std::string path = writer->path();
  const uintmax_t start = fs::file_size(path);
  std::string failure;
  int written = 0;
  {
    // Room for a few whole key records and part of the next.
    FileSizeLimit limit(start + 3 * journal::encodeLine("key 61").size() + 5);
    ASSERT_TRUE(limit.ok());
    // Three records fit and the fourth gets 5 bytes in before it is refused. The count goes up
    // after each call, before the test for failure, so it ends at 4. The bound of 50 keeps a
    // writer that never fails from looping on.
    for (; written < 50 && !writer->failed(); ++written) writer->key("a");
    // Copied while the limit holds, to be compared later: calls made after the failure must leave
    // the message as it was.
    failure = writer->failure();
  }
  ASSERT_TRUE(writer->failed());
  EXPECT_EQ(written, 4);
  EXPECT_EQ(failure, "tarnwick: " + path + ": cannot write the journal: " + std::strerror(EFBIG) +
                         "; journalling stopped and the journal was removed, as it could no longer resume the battle");
  // A journal that stopped short would resume an earlier point of the
  // battle: it is gone, and nothing more is written anywhere.
  EXPECT_FALSE(fs::exists(path));
  // There is room again by now, so a writer that tried once more would succeed and leave a file
  // behind.
  writer->key("b");
  writer->delivered(5);
  writer->finished();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(writer->failure(), failure);
  writer.reset();
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(JournalWriterTest, AJournalThatCannotTakeItsResumeIsKeptToBeResumedLater) {
  std::string path;
  {
    auto writer = JournalWriter::create(dir_.string(), kVersion, fileOptions());
    writer->key("a");
    path = writer->path();
  }
  auto read = readJournal(path, kVersion);
  ASSERT_TRUE(std::holds_alternative<JournalContents>(read)) << describe(read);
  // A reference into the reading, used for both attempts below; the failed one must leave it fit
  // for the second.
  const JournalContents& contents = std::get<JournalContents>(read);
  // Besides the bytes, the listing holds size, modification time and inode, so a journal rewritten
  // to the same contents would be noticed.
  const auto before = listing(dir_);
  const std::string bytes = fileBytes(path);
  {
    FileSizeLimit limit(fs::file_size(path));  // not one byte more
    ASSERT_TRUE(limit.ok());
    try {
      // Resuming has to write to the journal, and fails here on the first byte. Unlike a failure
      // in mid-battle this removes nothing: no key has been played since, so the journal still
      // leads to the right point.
      JournalWriter::reopen(contents);
      ADD_FAILURE() << "resumed at the limit";
    } catch (const JournalError& e) {
      EXPECT_EQ(std::string(e.what()),
                "tarnwick: " + path + ": cannot resume: the journal cannot be written: " + std::strerror(EFBIG));
    }
  }
  EXPECT_EQ(listing(dir_), before) << "the battle is still there to be resumed";
  EXPECT_EQ(fileBytes(path), bytes);
  // The same reading is good for another try, which shows that the failed one also let go of its
  // lock.
  auto writer = JournalWriter::reopen(contents);
  writer->key("b");
  EXPECT_FALSE(writer->failed());
}

TEST_F(JournalWriterTest, WhatADestinationDidNotTakeIsDeliveredAgain) {
  auto writer = JournalWriter::create(dir_.string(), kVersion, fileOptions());
  const std::string path = writer->path();
  writer->delivered(10);
  // The amount goes back from 10 to 7, which lets the next call report 8, less than the 10 first
  // given.
  writer->undelivered(7);  // three bytes were left in a pipe nobody read
  writer->delivered(8);
  EXPECT_THROW(writer->undelivered(9), std::invalid_argument) << "beyond what was delivered";
  writer->destination(true, "lpr", 8);
  // This destination took over at 8, so 5 lies in the part of the stream that went to the one
  // before it.
  EXPECT_THROW(writer->undelivered(5), std::invalid_argument) << "before the destination took over";
  writer.reset();
  auto read = readJournal(path, kVersion);
  const auto* c = std::get_if<JournalContents>(&read);
  ASSERT_NE(c, nullptr) << describe(read);
  ASSERT_EQ(c->destinations.size(), 2u);
  // The 8 is the last amount accepted. The two refused calls left no record, and the second
  // destination has no amount of its own.
  EXPECT_EQ(c->destinations[0].delivered, 8u);
  EXPECT_FALSE(c->destinations[1].delivered.has_value());
}

TEST_F(JournalWriterTest, RecordsTheReaderWouldRefuseAreNeverWritten) {
  JournalOptions narrow = fileOptions();
  narrow.width = 60;
  JournalOptions noTime = fileOptions();
  noTime.fixedTime = TimeOfDay{24, 0, 0, 0};
  EXPECT_THROW(JournalWriter::create(dir_.string(), kVersion, narrow), std::invalid_argument);
  EXPECT_THROW(JournalWriter::create(dir_.string(), kVersion, noTime), std::invalid_argument);
  // A newline in the version would split the header line in two, and one character above the
  // length limit is refused as well.
  EXPECT_THROW(JournalWriter::create(dir_.string(), "1.0\n0", fileOptions()), std::invalid_argument);
  EXPECT_THROW(JournalWriter::create(dir_.string(), std::string(journal::kMaxVersionLength + 1, '9'), fileOptions()),
               std::invalid_argument);
  // The one entry is the folder itself, so the arguments are checked before a file is made.
  EXPECT_EQ(listing(dir_).size(), 1u) << "no journal was made";

  auto writer = JournalWriter::create(dir_.string(), kVersion, fileOptions());
  const uintmax_t size = fs::file_size(writer->path());
  // No key at all, two plain characters, and three bytes beginning with zero. The last is given
  // its length, as the text would otherwise end at the zero byte and be empty again.
  for (const std::string& bad : {std::string(), std::string("ab"), std::string("\0ab", 3)}) {
    EXPECT_THROW(writer->key(bad), std::invalid_argument);
  }
  EXPECT_THROW(writer->timeOfDay(TimeOfDay{12, 60, 0, 0}), std::invalid_argument);
  EXPECT_THROW(writer->timeOfDay(TimeOfDay{12, 0, 0, 100}), std::invalid_argument);
  EXPECT_THROW(writer->opened(-2, 0, 0, 0), std::invalid_argument);
  writer->delivered(20);
  // Delivered amounts may not fall except through undelivered, and an opening may not lie before
  // what has been delivered.
  EXPECT_THROW(writer->delivered(19), std::invalid_argument);
  EXPECT_THROW(writer->opened(5, 1, 1, 19), std::invalid_argument);
  // Starting at 30 is allowed though only 20 were delivered. From here on 30 is the lower bound,
  // so 29 is refused next.
  writer->destination(true, "lpr", 30);
  EXPECT_THROW(writer->delivered(29), std::invalid_argument);
  EXPECT_THROW(writer->withdrawn(31), std::invalid_argument) << "nothing was delivered there to withdraw";
  EXPECT_THROW(writer->cut(31), std::invalid_argument);
  // Exactly two records were added in all this, so none of the refused calls left even part of a
  // line. The target lpr stands there as 6c7072.
  EXPECT_EQ(fs::file_size(writer->path()), size + journal::encodeLine("delivered 20 0").size() +
                                               journal::encodeLine("printer command 6c7072 30").size());
  // A line longer than the reader takes stops the journal, as a full disk does.
  writer->destination(false, std::string(journal::kMaxLineLength / 2, 'x'), 30);
  EXPECT_TRUE(writer->failed());
  EXPECT_NE(writer->failure().find(": cannot write the journal: a record too long for a journal line; "),
            std::string::npos)
      << writer->failure();
}

TEST_F(JournalWriterTest, AFolderThatCannotBeMadeIsReportedWithItsPath) {
  writeBytes(dir_ / "plain", "not a folder");
  struct Case {
    std::string folder;
    std::string named;
  };
  // In the first case the folder itself is a plain file, in the second its parent is. Both
  // messages name the file that stands in the way, not the folder that was asked for.
  for (const Case& c : {Case{path("plain"), path("plain")}, Case{path("plain/tarnwick"), path("plain")}}) {
    try {
      JournalWriter::create(c.folder, kVersion, fileOptions());
      ADD_FAILURE() << "a journal was made in " << c.folder;
    } catch (const JournalError& e) {
      EXPECT_EQ(std::string(e.what()),
                "tarnwick: " + c.named + ": cannot create the journal folder: " + std::strerror(ENOTDIR));
    }
  }
  // An empty folder name is reported as a journal error, the kind a caller already handles for
  // folders that cannot be made.
  EXPECT_THROW(JournalWriter::create("", kVersion, fileOptions()), JournalError);
  EXPECT_EQ(fileBytes(dir_ / "plain"), "not a folder");
}

}  // namespace
}  // namespace tarnwick
