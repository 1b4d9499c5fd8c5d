#include "replay/journaled_printer.h"

#include <algorithm>
#include <utility>

#include "journal/journal_writer.h"
#include "replay/record_withdrawal.h"

namespace tarnwick {

JournaledPrinterDevice::JournaledPrinterDevice(PrinterDevice& destination, JournalWriter* journal, uint64_t delivered,
                                               bool holding, Witness witness)
    : destination_(destination), journal_(journal), delivered_(delivered), deliveredBefore_(delivered),
      holding_(holding), witness_(std::move(witness)) {}

void JournaledPrinterDevice::send(char c) {
  uint64_t index = offset_++;
  if (index < delivered_) {
    if (!withdrawing_ || holding_ || (index < record_.size() && record_[index] == c)) {  // taken already
      if (record_.size() <= index) record_.resize(index + 1);
      record_[index] = c;
      return;
    }
    // The program now prints otherwise than the paper shows: the lines from
    // here on are withdrawn, and this one is printed again as it is now.
    withdrawFromLineOf(index);
  }
  // Past what paper shows, having printed it all again as it was.
  withdrawing_ = false;
  if (holding_) {
    held_.push_back(c);
    return;
  }
  deliver(c);
}

void JournaledPrinterDevice::restartStream() {
  offset_ = 0;
  held_.clear();
  holding_ = true;
}

void JournaledPrinterDevice::restartStreamAt(uint64_t offset) {
  // held_ is the stream from delivered_ on.
  if (offset > delivered_) held_.resize(offset - delivered_);
  else held_.clear();
  offset_ = offset;
  holding_ = true;
}

// Answers taken back leave the stream shorter than what was delivered. A
// file is cut back at once; on paper the withdrawal waits until the program
// prints something else there, so that an answer taken back and given again
// (or redone) leaves the paper as it was.
void JournaledPrinterDevice::release() {
  if (!holding_) return;
  holding_ = false;
  withdrawing_ = offset_ < delivered_;
  if (withdrawing_) {
    withdrawFrom_ = offset_;
    record_.resize(delivered_);
    // Cut before this run journals its opening, so that the size it journals
    // is the one after the cut.
    if (withdrawFrom_ >= takeover_) {
      if (anchor_) {
        int64_t size = anchor_->size + static_cast<int64_t>(withdrawFrom_) - static_cast<int64_t>(anchor_->offset);
        if (size >= 0 && destination_.cutTo(static_cast<uint64_t>(size))) withdrawn();
      }
    }
  }
  std::string held;
  held.swap(held_);
  // Only the replay of a resumed battle has a file that may hold more than
  // the journal knows; a rebuild after Ctrl-Z or Ctrl-Y has none.
  size_t skip = witness_ ? static_cast<size_t>(std::min<uint64_t>(witness_(held), held.size())) : 0;
  witness_ = {};
  if (skip > 0) {
    // Noted before anything more is sent: the journal must never fall
    // behind what the destination holds, whatever cuts come next.
    record_.resize(delivered_);
    record_.append(held, 0, skip);
    delivered_ += skip;
    deliveredBefore_ = delivered_;
    if (journal_) journal_->delivered(delivered_);
  }
  for (size_t i = skip; i < held.size(); ++i) deliver(held[i]);
}

void JournaledPrinterDevice::close() {
  if (withdrawing_ && offset_ < delivered_) withdrawFromLineOf(offset_);  // the record ends with only what stands
  destination_.close();
}

// Withdraws the paper's lines from the one that holds stream byte `index`
// (none before withdrawFrom_), and prints that line up to `index` again.
void JournaledPrinterDevice::withdrawFromLineOf(uint64_t index) {
  uint64_t from = index;
  while (from > withdrawFrom_ && record_[from - 1] != '\n') --from;
  std::string again = record_.substr(from, index - from);
  withdrawFrom_ = from;
  withdraw();
  for (char a : again) deliver(a);
}

void JournaledPrinterDevice::ensureOpened() {
  if (opened_) return;
  PrinterOpening opening = destination_.open();
  if (journal_) journal_->opened(opening.startSize, opening.dev, opening.ino, delivered_);
  opened_ = true;
  counted_ = opening.startSize < 0;
  if (!anchor_ && opening.startSize >= 0) anchor_ = Anchor{opening.startSize, delivered_};
}

// Journaled once it is made: a run cut off in between makes it again when
// resumed (a file is cut as far again; paper may get the line twice, as it
// may a byte).
void JournaledPrinterDevice::withdraw() {
  ensureOpened();
  record_.resize(delivered_);
  for (char c : withdrawalLine(std::string_view(record_).substr(withdrawFrom_))) destination_.send(c);
  withdrawn();
}

void JournaledPrinterDevice::withdrawn() {
  const uint64_t to = withdrawFrom_;
  delivered_ = to;
  deliveredBefore_ = std::min(deliveredBefore_, to);
  takeover_ = std::min(takeover_, to);
  record_.resize(to);
  withdrawing_ = false;
  if (journal_) journal_->withdrawn(to);
}

// The opening is journaled before the first byte goes, and each byte's
// delivery as soon as the destination has it, so that a run cut off at any
// moment leaves a journal that knows what the destination holds.
void JournaledPrinterDevice::deliver(char c) {
  ensureOpened();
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
  record_.resize(delivered_);
  record_.push_back(c);
  ++delivered_;
  // A file's count at each line end leaves it only the line being printed
  // to tell; what else holds the record can tell nothing.
  if (journal_ && (counted_ || c == '\n')) journal_->delivered(delivered_);
}

}  // namespace tarnwick
