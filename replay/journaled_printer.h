// The record's destination as a journaled run sees it. Every byte the
// program prints has its place in the record stream; a byte the destination
// (or one before it) already took in an earlier run of the same battle is
// not sent again, and while the battle is being replayed the rest is held
// back until the replay is over.
#pragma once

#include <cstdint>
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
  void close() override { destination_.close(); }

  // The replay is over: sends what was held back, then writes through.
  void release();

  uint64_t streamOffset() const { return offset_; }
  uint64_t delivered() const { return delivered_; }

 private:
  void deliver(char c);

  PrinterDevice& destination_;
  JournalWriter* journal_;
  uint64_t delivered_;    // stream bytes the destinations have taken
  uint64_t deliveredBefore_;  // of them, before this run
  uint64_t offset_ = 0;   // stream bytes the program has printed
  bool holding_;
  std::string held_;      // the stream from delivered_ on, during a replay
  bool opened_ = false;
};

}  // namespace tarnwick
