#include "replay/journaled_printer.h"

#include <algorithm>

#include "journal/journal_writer.h"

namespace tarnwick {

JournaledPrinterDevice::JournaledPrinterDevice(PrinterDevice& destination, JournalWriter* journal, uint64_t delivered,
                                               bool holding)
    : destination_(destination), journal_(journal), delivered_(delivered), deliveredBefore_(delivered),
      holding_(holding) {}

void JournaledPrinterDevice::send(char c) {
  uint64_t index = offset_++;
  if (index < delivered_) return;  // taken in an earlier run
  if (holding_) {
    held_.push_back(c);
    return;
  }
  deliver(c);
}

void JournaledPrinterDevice::release() {
  if (!holding_) return;
  holding_ = false;
  std::string held;
  held.swap(held_);
  for (char c : held) deliver(c);
}

// The opening is journaled before the first byte goes, and each byte's
// delivery as soon as the destination has it, so that a run cut off at any
// moment leaves a journal that knows what the destination holds.
void JournaledPrinterDevice::deliver(char c) {
  if (!opened_) {
    PrinterOpening opening = destination_.open();
    if (journal_) journal_->opened(opening.startSize, opening.dev, opening.ino);
    opened_ = true;
  }
  try {
    destination_.send(c);
  } catch (...) {
    // What the destination turns out never to have taken is still to be
    // delivered, to this destination mended or to a new one.
    uint64_t lost = std::min(destination_.untaken(), delivered_ - deliveredBefore_);
    if (lost > 0) {
      delivered_ -= lost;
      if (journal_) journal_->undelivered(delivered_);
    }
    throw;
  }
  ++delivered_;
  if (journal_) journal_->delivered(delivered_);
}

}  // namespace tarnwick
