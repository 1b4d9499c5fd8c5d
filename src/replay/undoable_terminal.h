// The terminal as a run that can take answers back sees it. A run is a pure
// function of its keys and clock readings, so an answer is taken back by
// building the program again from its first key and replaying, unseen, the
// keys of the answers that stand: the state, the generator, the screen, the
// caret and the record come back exactly as they were when the question was
// first asked. Each question notes the key at which it was first asked;
// the keys taken back are kept, an answer a step, to be given back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "system/fault.h"
#include "terminal/screen.h"
#include "terminal/terminal_backend.h"

namespace tarnwick {

class JournaledTerminal;
class JournaledPrinterDevice;

// A control transfer, thrown out of a key wait to have the program built
// again from its first answer (see UndoableBattle); the keys that stand are
// replayed first.
struct Rebuild : ControlTransfer {};

class UndoableTerminal : public TerminalBackend {
 public:
  // `printer` may be null; it prints the record again, held back, at each
  // rebuild, and is released as the replay ends.
  UndoableTerminal(JournaledTerminal& terminal, JournaledPrinterDevice* printer);

  void show(const Screen& screen, Caret caret) override;
  std::string pollKey() override;
  std::string waitKey() override;
  void pause(double seconds) override;
  void bell() override;

  void questionAsked(bool lineEntry) override;
  bool takeBack() override;
  bool giveBack() override;

  // How many keys the answers that stand (and the answer in hand) took.
  std::size_t standing() const { return keys_.size(); }
  // Those keys, in order: a run given only them ends as this one did.
  std::vector<std::string> standingKeys() const;

 private:
  struct Question {
    uint32_t start;  // keys taken before it was first asked
    bool lineEntry;
  };
  // A key in two bytes (its character, or 0x100 and its code), so that a
  // whole evening's keys stay small.
  using Key = uint16_t;
  using Keys = std::vector<Key>;
  static Key packed(const std::string& key);
  static std::string unpacked(Key key);

  bool nextStanding(std::string& key);
  void take(const std::string& key);
  void surface();
  [[noreturn]] void rebuild();

  JournaledTerminal& terminal_;
  JournaledPrinterDevice* printer_;
  Keys keys_;
  std::size_t next_ = 0;  // keys_ taken in this build of the program
  bool rebuilding_ = false;
  std::vector<Question> questions_;                   // of this build, in order
  std::vector<Keys> takenBack_;                       // the last taken back on top
  const Screen* shown_ = nullptr;
  Caret caret_ = Caret::Hidden;
};

}  // namespace tarnwick
