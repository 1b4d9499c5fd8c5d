#include "replay/journaled_printer.h"

#include <algorithm>
#include <utility>

#include "journal/journal_writer.h"

namespace tarnwick {

JournaledPrinterDevice::JournaledPrinterDevice(PrinterDevice& destination, JournalWriter* journal, uint64_t delivered,
                                               bool holding, Witness witness)
    : destination_(destination), journal_(journal), delivered_(delivered), deliveredBefore_(delivered),
      holding_(holding), witness_(std::move(witness)) {}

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
  size_t skip = witness_ ? static_cast<size_t>(std::min<uint64_t>(witness_(held), held.size())) : 0;
  if (skip > 0) {
    // Noted before anything more is sent: the journal must never fall
    // behind what the destination holds, whatever cuts come next.
    delivered_ += skip;
    deliveredBefore_ = delivered_;
    if (journal_) journal_->delivered(delivered_);
  }
  for (size_t i = skip; i < held.size(); ++i) deliver(held[i]);
}

void JournaledPrinterDevice::deliver(char c) {
  if (!opened_) {
    PrinterOpening opening = destination_.open();
    if (journal_) journal_->opened(opening.startSize, opening.dev, opening.ino, delivered_);
    opened_ = true;
    counted_ = opening.startSize < 0;
  }
  try {
    destination_.send(c);
  } catch (...) {
    // What the destination turns out never to have taken is still to be
    // delivered, to this destination mended or to a new one.
    uint64_t lost = std::min(destination_.untaken(), delivered_ - deliveredBefore_);
    if (lost > 0) {
      delivered_ -= lost;
      if (journal_ && counted_) journal_->undelivered(delivered_);
    }
    throw;
  }
  ++delivered_;
  // A file's count at each line end leaves it only the line being printed
  // to tell; what else holds the record can tell nothing.
  if (journal_ && (counted_ || c == '\n')) journal_->delivered(delivered_);
}

}  // namespace tarnwick
