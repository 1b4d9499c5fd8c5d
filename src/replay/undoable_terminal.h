// The terminal as a run that can take answers back sees it. A run is a pure
// function of its keys and clock readings, so an answer is taken back by
// building the program again and replaying, unseen, the keys of the answers
// that stand: the state, the generator, the screen, the caret and the record
// come back exactly as they were when the question was first asked. Each
// question notes the key at which it was first asked.
//
// The program is built again from a checkpoint where it can: a copy of its
// small state kept at an entry point of its flow (the top of the exchange
// loop), so that only the keys after it are replayed, not the whole evening.
// Without a checkpoint at or before the answer, it is built from its first key.
//
// The keys taken back stay in the history, after those that stand, to be
// given back; so do the questions and the checkpoints of that history. A
// fresh key ends them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "system/fault.h"
#include "terminal/answer_history.h"
#include "terminal/screen.h"
#include "terminal/terminal_backend.h"

namespace tarnwick {

class JournaledTerminal;
class JournaledPrinterDevice;

// A control transfer, thrown out of a key wait to have the program built
// again (see UndoableBattle), from its first answer or from restoring();
// the keys that stand are replayed first.
struct Rebuild : ControlTransfer {};

// Where the copies of the program's state are kept: numbered in the order
// of their entry points in the history of the keys.
class Checkpoints {
 public:
  virtual ~Checkpoints() = default;
  // A copy of the state as it stands now, as checkpoint `index`.
  virtual void keep(std::size_t index) = 0;
  // Checkpoint `index` is no longer needed; from `index` on, none stand.
  virtual void forget(std::size_t index) = 0;
  virtual void forgetFrom(std::size_t index) = 0;
  // Whether the program can be built again from checkpoint `index` now.
  virtual bool canRestore(std::size_t index) const = 0;
};

// The console's backend and its history of the answers (Console's `history`).
class UndoableTerminal : public TerminalBackend, public AnswerHistory {
 public:
  // `printer` may be null; it prints the record again, held back, at each
  // rebuild, and is released as the replay ends.
  UndoableTerminal(JournaledTerminal& terminal, JournaledPrinterDevice* printer);

  // Ctrl-Z and Ctrl-Y (as the journaled terminal hands them on) take back
  // or give back an answer, throwing Rebuild; with nothing to take or give
  // back they come out as keys::refused.
  void show(const Screen& screen, Caret caret) override;
  std::string pollKey() override;
  std::string waitKey() override;
  void pause(double seconds) override;
  void bell() override;
  bool heard() const override;

  void questionAsked(bool lineEntry) override;
  void entryPoint() override;
  std::string waitAsideKey() override;
  std::string pollAsideKey() override;
  bool replayedKeyNext() const override;

  // Null: every rebuild starts from the first key.
  void setCheckpoints(Checkpoints* checkpoints);
  // The checkpoint the rebuild under way starts from; nullopt for the first key.
  std::optional<std::size_t> restoring() const { return restoring_; }

  // How many keys the answers that stand (and the answer in hand) took.
  std::size_t standing() const { return standing_; }
  // How many of them this build of the program has taken.
  std::size_t taken() const { return next_; }
  // Those keys, in order: a run given only them ends as this one did.
  std::vector<std::string> standingKeys() const;

  // Of the checkpoints of the history, this many are kept as copies: those
  // of the last kRecent entry points, and every kSparse-th before them.
  static constexpr std::size_t kRecent = 8;
  static constexpr std::size_t kSparse = 64;
  // A journal being replayed with no answer taken back in the rest of it
  // keeps none but those of its last keys: its replay does not pay for them.
  static constexpr std::size_t kReplayTail = 1024;

 private:
  struct Question {
    uint32_t start;  // keys taken before it was first asked
    bool lineEntry;
  };
  struct Mark {      // an entry point
    uint32_t key;    // keys taken before it
    uint32_t asked;  // questions asked before it
    bool kept;       // its checkpoint is kept
  };
  // A key in two bytes (its character, or 0x100 and its code), so that a
  // whole evening's keys stay small.
  using Key = uint16_t;
  using Keys = std::vector<Key>;
  static Key packed(const std::string& key);
  static std::string unpacked(Key key);

  bool nextStanding(std::string& key);
  // What a key from the journaled terminal stands for here: an undo or redo
  // is carried out (or refused), any other key joins the answers when
  // `answer`.
  std::string take(std::string key, bool answer);
  bool takeBack();
  bool giveBack();
  void surface();
  [[noreturn]] void rebuild();

  JournaledTerminal& terminal_;
  JournaledPrinterDevice* printer_;
  Checkpoints* checkpoints_ = nullptr;
  Keys keys_;  // those that stand, then those that can be given back
  std::size_t standing_ = 0;
  std::vector<std::size_t> redoTo_;  // standing_ for each answer given back, the next on top
  std::size_t next_ = 0;             // keys_ taken in this build of the program
  bool rebuilding_ = false;
  std::vector<Question> questions_;  // of the history, in order
  std::size_t asked_ = 0;            // of them, asked in this build
  std::vector<Mark> marks_;          // of the history, in order
  std::size_t passed_ = 0;           // of them, passed in this build
  std::optional<std::size_t> restoring_;
  const Screen* shown_ = nullptr;
  Caret caret_ = Caret::Hidden;
};

}  // namespace tarnwick
