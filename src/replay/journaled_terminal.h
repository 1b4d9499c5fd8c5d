// The terminal as a journaled run sees it. Every key is journaled as the
// terminal decodes it, before the program acts on it. When a cut-off battle
// is resumed, the journal's keys come first, with nothing drawn, sounded or
// waited for; once they are used up the screen is shown as the last of them
// left it, what the replay printed goes to the printer, and the terminal
// takes over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/screen.h"
#include "terminal/terminal_backend.h"

namespace tarnwick {

class JournalWriter;
class JournaledPrinterDevice;

// Keys journaled after those the replay began with, taken as replayed too:
// a watcher follows a journal that grows while its battle is fought.
class FollowedKeys {
 public:
  virtual ~FollowedKeys() = default;
  // The next key, waited for with `shown` (null: nothing yet) on view.
  virtual std::string nextKey(const Screen* shown, Caret caret) = 0;
};

class JournaledTerminal : public TerminalBackend, private KeyLog {
 public:
  // `journal` and `printer` may be null; `replayed` the keys of the run
  // being resumed.
  JournaledTerminal(TerminalBackend& terminal, JournalWriter* journal, std::vector<std::string> replayed = {},
                    JournaledPrinterDevice* printer = nullptr);
  ~JournaledTerminal() override;

  void show(const Screen& screen, Caret caret) override;
  std::string pollKey() override;
  std::string waitKey() override;
  void pause(double seconds) override;
  void bell() override;
  bool heard() const override { return !replaying_ && terminal_.heard(); }

  bool replaying() const { return replaying_; }
  // While replaying: the journal's keys not yet replayed, and whether an
  // answer is taken back or given back among them.
  std::size_t replayedLeft() const { return replaying_ ? replayed_.size() - next_ : 0; }
  bool takesBackAhead() const { return replaying_ && next_ < takesBackUntil_; }
  // The next key is the journal's.
  bool replayedKeyNext() const { return replaying_ && (next_ < replayed_.size() || follow_ != nullptr); }
  // From now on the replay never ends: once its keys are used up, each
  // next key comes from `more`, and nothing is drawn, sounded or waited for.
  void follow(FollowedKeys* more) {
    follow_ = more;
    replaying_ = true;
  }
  // The run ends: a replay whose own keys ended it (E, a break, a fault of
  // the arithmetic) ends as the live run did, its screen shown and all it
  // printed delivered, before the journal may be marked finished. Throws the
  // printer's Fault when the record cannot be delivered. Does nothing once
  // the replay is over.
  void endReplay();

 private:
  void keyDecoded(const std::string& key) override;
  // Takes the next replayed key, or ends the replay when there is none.
  bool nextReplayed(std::string& key);
  void goLive();
  // A key handed to the program: the journal's delivery facts say how many.
  std::string taken(std::string key);

  TerminalBackend& terminal_;
  JournalWriter* journal_;
  std::vector<std::string> replayed_;
  std::size_t next_ = 0;
  std::size_t takesBackUntil_ = 0;  // just after the last undo or redo in replayed_
  JournaledPrinterDevice* printer_;
  bool replaying_;
  uint64_t taken_ = 0;             // keys handed to the program, the replayed ones included
  const Screen* shown_ = nullptr;  // what the program last asked to show
  Caret caret_ = Caret::Hidden;
  FollowedKeys* follow_ = nullptr;
};

}  // namespace tarnwick
