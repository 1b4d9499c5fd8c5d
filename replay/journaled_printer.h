// The record's destination as a journaled run sees it. Every byte the
// program prints has its place in the record stream; a byte the destination
// (or one before it) already took in an earlier run of the same battle is
// not sent again, and while the battle is being replayed the rest is held
// back until the replay is over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "printer/printer_device.h"

namespace tarnwick {

class JournalWriter;

class JournaledPrinterDevice : public PrinterDevice {
 public:
  // `delivered`: how much of the stream was delivered before this run.
  // `holding`: a replay is under way. `journal` may be null.
  JournaledPrinterDevice(PrinterDevice& destination, JournalWriter* journal, uint64_t delivered, bool holding);

  void send(char c) override;
  PrinterOpening open() override { return destination_.open(); }
  void close() override;

  // The replay is over: withdraws what the destination holds beyond the
  // stream printed now (answers were taken back), sends what was held back,
  // then writes through.
  void release();
  // The program is rebuilt from its first answer and prints the record from
  // its start again, held back until release().
  void restartStream();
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
  uint64_t delivered_;    // stream bytes the destinations have taken
  uint64_t deliveredBefore_;  // of them, before this run
  uint64_t offset_ = 0;   // stream bytes the program has printed
  bool holding_;
  std::string held_;      // the stream from delivered_ on, during a replay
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
};

}  // namespace tarnwick
