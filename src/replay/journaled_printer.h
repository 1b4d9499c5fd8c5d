// The record's destination as a journaled run sees it. Every byte the
// program prints has its place in the record stream; a byte the destination
// (or one before it) already took in an earlier run of the same battle is
// not sent again, and while the battle is being replayed the rest is held
// back until the replay is over.
//
// What the journal says of the delivery, so that a run cut off at any moment
// leaves a journal that knows what the destination holds:
// - `opened` each time a run opens the destination, before its first byte:
//   the stream offset delivered by then, and for a file its size and
//   identity. A file is its own witness: at a resume its bytes past that
//   size, checked against the replayed stream, tell the rest (heldByFile),
//   and what it is found to hold is journaled as `delivered` before anything
//   more is sent, so a second cut never leaves the journal behind.
// - `delivered` after each write a device or a command takes, as nothing
//   but the journal can tell what they hold; for a file, at each line end
//   only, so that the file has at most the line being printed to tell.
// - `undelivered` when a destination turns out never to have taken bytes
//   it was sent (a reader gone with bytes still in its pipe).
// - `withdrawn` when answers taken back leave the stream shorter than what
//   was delivered: a file is cut back first (see record_withdrawal.h for paper).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "printer/printer_device.h"

namespace tarnwick {

class JournalWriter;

class JournaledPrinterDevice : public PrinterDevice {
 public:
  // How many of the bytes held back during the replay (the stream from
  // `delivered` on) the destination holds already.
  using Witness = std::function<uint64_t(std::string_view held)>;

  // `delivered`: how much of the stream the journal proves delivered before
  // this run. `holding`: a replay is under way. `journal` may be null;
  // `witness` too, when nothing but the journal can tell.
  JournaledPrinterDevice(PrinterDevice& destination, JournalWriter* journal, uint64_t delivered, bool holding,
                         Witness witness = {});

  void send(char c) override;
  PrinterOpening open() override { return destination_.open(); }
  void close() override;

  // The replay is over: withdraws what the destination holds beyond the
  // stream printed now (answers were taken back), skips what the witness
  // finds delivered already (and journals it), sends the rest of what was
  // held back, then writes through. Throws the destination's Fault. Does
  // nothing a second time, until the stream is restarted.
  void release();
  // The program is rebuilt from its first answer and prints the record from
  // its start again, held back until release().
  void restartStream();
  // The same from stream offset `offset`, where the stream stood when a copy
  // of the program's state was taken: possible while every byte before it is
  // known here, delivered or held back.
  bool canRestartAt(uint64_t offset) const {
    return offset <= delivered_ || (holding_ && offset <= delivered_ + held_.size());
  }
  void restartStreamAt(uint64_t offset);
  // Where the current destination took over the stream (0 but for a resume
  // that named a new destination).
  void tookOverAt(uint64_t offset) { takeover_ = offset; }
  // A file's size that stands for a stream offset, as the journal knows it
  // (else as this run finds it when it opens the file): what it is cut back
  // to follows from it, so that a cut made again after a resume cuts nothing more.
  void anchoredAt(int64_t size, uint64_t offset) { anchor_ = Anchor{size, offset}; }

  uint64_t streamOffset() const { return offset_; }
  uint64_t delivered() const { return delivered_; }

 private:
  void deliver(char c);
  void ensureOpened();
  void withdrawFromLineOf(uint64_t index);
  void withdraw();   // the line on paper, then withdrawn()
  void withdrawn();  // the stream is back at withdrawFrom_

  PrinterDevice& destination_;
  JournalWriter* journal_;
  uint64_t delivered_;        // stream bytes the destinations have taken
  uint64_t deliveredBefore_;  // of them, before this run's own writes
  uint64_t offset_ = 0;       // stream bytes the program has printed
  bool holding_;
  Witness witness_;
  std::string held_;  // the stream from delivered_ on, during a replay
  bool opened_ = false;
  uint64_t takeover_ = 0;
  struct Anchor {
    int64_t size;
    uint64_t offset;
  };
  std::optional<Anchor> anchor_;
  bool withdrawing_ = false;   // what was delivered from withdrawFrom_ on does not stand
  uint64_t withdrawFrom_ = 0;
  // The stream as the destinations hold it, up to delivered_, so that what
  // is withdrawn can be named. A replay fills in what earlier runs delivered.
  std::string record_;
  bool counted_ = true;  // whether each byte taken is journaled, or only line ends (a file)
};

}  // namespace tarnwick
