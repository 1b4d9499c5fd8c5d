// Following a battle as it is fought: the wait for more of the journal ends
// with the line the battle waits for, whatever its kind.
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "journal/journal_format.h"
#include "terminal/keys.h"
#include "watch/followed_file.h"
#include "watch/journal_follower.h"
#include "watch/live_watch.h"
#include "watch/watch_terminal.h"

namespace tarnwick {
namespace {

using journal::encodeLine;
using journal::hex;

// A watcher who would leave at the first look at the keys: a wait that
// sleeps ends the test with WatchEnded.
class LeavingWatcher : public TerminalBackend {
 public:
  void show(const Screen&, Caret) override {}
  std::string pollKey() override { return "q"; }
  std::string waitKey() override { return "q"; }
  void pause(double) override {}
  void bell() override {}
};

TEST(LiveWatch, ARecalledForceJournaledAfterItsKeyEndsTheWait) {
  char pattern[] = "/tmp/tarnwick-live-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/battle.journal";
  auto append = [&path](const std::string& bytes) { std::ofstream(path, std::ios::binary | std::ios::app) << bytes; };
  append(encodeLine("tarnwick-journal 1.0") + encodeLine("options 80 - file 6f") + encodeLine("printer file 6f 0") +
         encodeLine("campaign " + hex("file /nowhere/war.campaign")) +
         encodeLine("key " + hex(keys::special(keys::kUp))));
  FollowedFile file(path);
  JournalFollower follower("1.0");
  ASSERT_TRUE(file.update(follower));
  ASSERT_EQ(follower.keys().size(), 1u);
  // The Up's answer comes in a read of its own, with no key or clock reading.
  append(encodeLine("campaign " + hex("recall 1 0 -")));
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  LeavingWatcher backend;
  WatchTerminal terminal(backend, input[0], STDOUT_FILENO);
  LiveWatch live(terminal, file, follower, 80);
  EXPECT_NO_THROW(live.awaitMore(nullptr, Caret::Hidden));
  EXPECT_EQ(follower.recallFacts().size(), 1u);
  ::close(input[0]);
  ::close(input[1]);
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace tarnwick
