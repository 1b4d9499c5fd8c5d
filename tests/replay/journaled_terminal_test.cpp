// What a replay does unseen leaves no trace in what is heard afterwards: a
// tone sounded during it rang nowhere, so the first live tone after it
// does not wait for it to end. Ctrl-Z, Ctrl-Y and Ctrl-O are commands as
// they are typed; a journal written before they meant anything holds them
// as characters, and they replay as those.
#include "replay/journaled_terminal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "journal/journal_reader.h"
#include "journal/journal_test_folder.h"
#include "journal/journal_writer.h"
#include "replay/undoable_terminal.h"
#include "support/fake_terminal.h"
#include "terminal/command_keys.h"
#include "terminal/speaker.h"

namespace tarnwick {
namespace {

using testing::FakeBackend;
using testing::FakeClock;

TEST(UnseenReplay, ATonePlayedInItLeavesNothingForTheNextToneToWaitFor) {
  FakeClock clock;
  FakeBackend backend(&clock);
  JournaledTerminal journaled(backend, nullptr, {"x", "y"});
  UndoableTerminal terminal(journaled, nullptr);
  Speaker speaker(terminal, clock);

  EXPECT_EQ(terminal.waitKey(), "x");
  speaker.beep();  // the replay's beep, at the moment the replay runs
  EXPECT_EQ(terminal.waitKey(), "y");
  speaker.reject();
  EXPECT_TRUE(backend.bellTimes.empty()) << "a replay rings nothing";

  journaled.endReplay();
  const double live = clock.now();
  speaker.beep();
  ASSERT_EQ(backend.bellTimes.size(), 1u);
  EXPECT_DOUBLE_EQ(backend.bellTimes[0], live) << "waited for a tone that never played";
  EXPECT_EQ(backend.pauses, 0);
  // Live tones still wait for each other.
  speaker.beep();
  ASSERT_EQ(backend.bellTimes.size(), 2u);
  EXPECT_DOUBLE_EQ(backend.bellTimes[1], live + Speaker::kBeepSeconds);
}

class ControlKeys : public JournalFolderTest {};

TEST_F(ControlKeys, AreCommandsAsTypedAndTheCharactersTheyWereInAnOldJournal) {
  struct Case {
    char typed;
    unsigned char command;
  };
  const JournalOptions options{80, std::nullopt, false, "the record"};
  for (const Case& c :
       {Case{keys::kCtrlZ, keys::kUndo}, Case{keys::kCtrlY, keys::kRedo}, Case{keys::kCtrlO, keys::kOutlook}}) {
    const std::string plain(1, c.typed);
    const std::string command = keys::special(c.command);
    SCOPED_TRACE("control character " + std::to_string(static_cast<int>(c.typed)));
    std::string path;
    {
      std::unique_ptr<JournalWriter> before = JournalWriter::create(dir_.string(), "test", options);
      before->key(plain);  // as a run journaled it before the command existed
      path = before->path();
    }
    auto read = readJournal(path, "test");
    ASSERT_TRUE(std::holds_alternative<JournalContents>(read)) << describe(read);
    const JournalContents& journal = std::get<JournalContents>(read);
    ASSERT_EQ(journal.keys, std::vector<std::string>{plain});

    std::unique_ptr<JournalWriter> writer = JournalWriter::reopen(journal);
    FakeBackend backend;
    backend.type(plain);
    {
      JournaledTerminal terminal(backend, writer.get(), journal.keys);
      EXPECT_EQ(terminal.waitKey(), plain) << "replayed from the journal";
      EXPECT_EQ(terminal.waitKey(), command) << "typed now";
    }
    writer.reset();
    auto again = readJournal(path, "test");
    ASSERT_TRUE(std::holds_alternative<JournalContents>(again)) << describe(again);
    EXPECT_EQ(std::get<JournalContents>(again).keys, (std::vector<std::string>{plain, command}));
  }
}

}  // namespace
}  // namespace tarnwick
