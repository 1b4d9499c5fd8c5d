// The journal file as a watcher follows it: what is appended reaches the
// follower; a cut, a replacement and a removal stop it with their reason;
// the referee's lock is seen without taking one; and the file is only read.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "journal/journal_format.h"
#include "system/file_descriptor.h"
#include "watch/followed_file.h"
#include "watch/journal_follower.h"

namespace tarnwick {
namespace {

using journal::encodeLine;

// Each test gets its own folder and a journal that already holds its three opening lines. The
// helpers change that file by path, through streams of their own, as a separate writer would, and
// never through the FollowedFile under test.
class FollowedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarnwick-followed-XXXXXX";
    // mkdtemp fills in the X's in place, so the pattern has to be a writable array and is copied
    // to folder_ only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/battle.journal";
    write(encodeLine("tarnwick-journal 1.0") + encodeLine("options 80 - file 6f") + encodeLine("printer file 6f 0"),
          std::ios::trunc);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Appends unless told otherwise. The stream is a temporary, closed at the end of the statement,
  // so the bytes have reached the file before a test goes on to wait or update.
  void write(const std::string& bytes, std::ios::openmode mode = std::ios::app) {
    std::ofstream(path_, std::ios::binary | mode) << bytes;
  }
  static std::string key(char c) { return encodeLine("key " + journal::hex(std::string(1, c))); }
  // Whether an inotify watch of this process is on the journal, as the
  // kernel lists its watches ("inotify wd:1 ino:1a2b sdev:... mask:...").
  bool journalWatched() const {
    struct stat st;
    if (::stat(path_.c_str(), &st) != 0) return false;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
      std::string line;
      while (std::getline(info, line)) {
        std::istringstream fields(line);
        std::string kind, wd, ino;
        fields >> kind >> wd >> ino;
        // Other descriptors list lines of other shapes, so the kind and the "ino:" prefix are
        // checked before the number is parsed. The kernel prints the inode in hexadecimal, hence
        // base 16 against st_ino.
        if (kind == "inotify" && ino.rfind("ino:", 0) == 0 && std::stoull(ino.substr(4), nullptr, 16) == st.st_ino)
          return true;
      }
    }
    return false;
  }

  std::string folder_, path_;
};

TEST_F(FollowedFileTest, WhatIsAppendedReachesTheFollower) {
  FollowedFile file(path_);
  ASSERT_TRUE(file.valid()) << file.problem();
  JournalFollower follower("1.0");
  EXPECT_TRUE(file.update(follower));
  EXPECT_TRUE(follower.begun());
  // The result of update tells whether this call brought anything new, not whether the journal has
  // content.
  EXPECT_FALSE(file.update(follower)) << "nothing new";
  write(key('a') + key('b'));
  // The kernel tells of the change: the wait ends before its second.
  file.wait(-1, 1000);
  EXPECT_TRUE(file.update(follower));
  EXPECT_EQ(follower.keys().size(), 2u);
  EXPECT_FALSE(follower.stopped());
}

TEST_F(FollowedFileTest, TheNotificationIsAskedForOnceAndAgainWhenTheJournalIsQuiet) {
  FollowedFile file(path_);
  JournalFollower follower("1.0");
  file.update(follower);
  EXPECT_TRUE(journalWatched());
  write(key('a'));
  file.wait(-1, 1000);
  EXPECT_FALSE(journalWatched()) << "after its notification the referee's writes wake no one";
  EXPECT_TRUE(file.update(follower));
  // Written while nobody is told: read on the next tick all the same.
  write(key('b'));
  // No watch is left to end this wait early, so key b is found by the update after it, not by a
  // notification.
  file.wait(-1, 1000);
  EXPECT_TRUE(file.update(follower));
  EXPECT_FALSE(journalWatched()) << "a tick that found more is followed by another";
  // The number of quiet ticks before the watch returns is left open: up to ten are allowed, and
  // the loop ends at the first that restores it. Nothing is written meanwhile, so each update has
  // to report false.
  for (int quiet = 0; quiet < 10 && !journalWatched(); ++quiet) {
    file.wait(-1, 1000);
    EXPECT_FALSE(file.update(follower));
  }
  EXPECT_TRUE(journalWatched()) << "quiet ticks ask for the notification again";
  write(key('c'));
  file.wait(-1, 1000);
  EXPECT_TRUE(file.update(follower));
  EXPECT_EQ(follower.keys().size(), 3u);
  EXPECT_FALSE(journalWatched());
}

TEST_F(FollowedFileTest, ACutAReplacementOrARemovalStopsItWithItsReason) {
  struct Case {
    const char* what;
    std::function<void(const std::string&, const std::string&)> change;
    // The 60 bytes must stay below the length already read, since resize_file to a greater length
    // would extend the file instead.
    std::string problem;
  } cases[] = {
      {"cut back by hand", [](const std::string& path, const std::string&) { std::filesystem::resize_file(path, 60); },
       "the journal was cut back"},
      {"replaced",
       [](const std::string& path, const std::string& folder) {
         // The rename puts another inode under the same path, while a descriptor opened earlier
         // still refers to the old file.
         std::ofstream(folder + "/other", std::ios::binary) << "x";
         std::filesystem::rename(folder + "/other", path);
       },
       "the journal was replaced by another file"},
      {"removed", [](const std::string& path, const std::string&) { std::filesystem::remove(path); },
       "the journal was removed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    write(key('a'));
    FollowedFile file(path_);
    JournalFollower follower("1.0");
    // This first update has to come before the change: it reads key a, which the follower must
    // still hold once it has stopped.
    file.update(follower);
    c.change(path_, folder_);
    file.update(follower);
    EXPECT_EQ(follower.problem(), c.problem);
    EXPECT_EQ(follower.keys().size(), 1u);
    TearDown();
  }
}

TEST_F(FollowedFileTest, TheRefereesLockIsSeenWithoutTakingOne) {
  FollowedFile file(path_);
  EXPECT_FALSE(file.held());
  // A flock lock belongs to the open file description, so a second open of the same path conflicts
  // like another process would, even within this test.
  FileDescriptor referee(::open(path_.c_str(), O_WRONLY | O_APPEND));
  ASSERT_EQ(::flock(referee.get(), LOCK_EX), 0);
  EXPECT_TRUE(file.held());
  // A shared lock (a --list looking) is no referee.
  ::flock(referee.get(), LOCK_SH);
  EXPECT_FALSE(file.held());
  // Closing the only descriptor of that open file drops its lock, so no explicit unlock is needed.
  referee.reset();
  EXPECT_FALSE(file.held());
}

TEST_F(FollowedFileTest, TheFileIsOpenedToReadOnly) {
  FollowedFile file(path_);
  ASSERT_TRUE(file.valid());
  int readOnly = 0, others = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // The error code overload keeps an entry that cannot be resolved from throwing; it yields an
    // empty path, which differs from path_ and is skipped.
    if (std::filesystem::read_symlink(fd.path(), error) != path_) continue;
    std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
    std::string field, flags;
    while (info >> field && field != "flags:") {
    }
    // The flags are printed in octal, and O_ACCMODE leaves just the access mode, so extra flags do
    // not affect the count.
    info >> flags;
    (std::stoi(flags, nullptr, 8) & O_ACCMODE) == O_RDONLY ? ++readOnly : ++others;
  }
  EXPECT_EQ(readOnly, 1);
  EXPECT_EQ(others, 0);
  const std::string bad = folder_ + "/none";
  FollowedFile missing(bad);
  EXPECT_FALSE(missing.valid());
  EXPECT_EQ(missing.problem(), "no such journal");
}

}  // namespace
}  // namespace tarnwick
