#include "replay/journaled_printer.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "journal/journal_writer.h"

namespace tarnwick {

namespace {

using Kind = DeliveryEvent::Kind;

constexpr uint64_t kAllKeys = std::numeric_limits<uint64_t>::max();
// A file holds at most a line past the journal's last fact (its count is
// journaled at line ends); so much more there is not ours.
constexpr size_t kMostPastTheJournal = 4096;

DeliveryEvent fact(Kind kind, uint64_t offset) {
  DeliveryEvent e;
  e.kind = kind;
  e.offset = offset;
  return e;
}

}  // namespace

JournaledPrinterDevice::JournaledPrinterDevice(PrinterDevice& destination, JournalWriter* journal,
                                               std::vector<DeliveryEvent> journaled, bool holding,
                                               RecordLineName nameOf)
    : destination_(&destination), journal_(journal), nameOf_(std::move(nameOf)), holding_(holding) {
  resume_.facts = std::move(journaled);
  resume_.pending = !resume_.facts.empty();
  if (!holding_) replayReached(kAllKeys);
}

JournaledPrinterDevice::JournaledPrinterDevice(PrinterDevice& destination, JournalWriter* journal, uint64_t delivered,
                                               bool holding)
    : JournaledPrinterDevice(destination, journal,
                             delivered > 0 ? std::vector<DeliveryEvent>{[&] {
                               DeliveryEvent e = fact(Kind::Delivered, delivered);
                               e.keysTaken = kAllKeys;
                               return e;
                             }()}
                                           : std::vector<DeliveryEvent>{},
                             holding) {}

void JournaledPrinterDevice::replayReached(uint64_t keys) {
  while (resume_.next < resume_.facts.size() && resume_.facts[resume_.next].keysTaken <= keys) {
    apply(resume_.facts[resume_.next++], stream());
    if (resume_.next == resume_.facts.size()) {
      deliveredBefore_ = journaledCount_ = state_.count;
    }
  }
}

void JournaledPrinterDevice::send(char c) {
  const size_t at = streamEnd_;
  if (at >= known_.size() || known_[at] != c) {
    known_.resize(at);
    known_.push_back(c);
  }
  ++streamEnd_;
  if (at == state_.count && !state_.unproven && !state_.exact) state_.unproven = c;
  if (holding_) return;
  if (resume_.pending) return release();  // a resume without keys: its first byte
  const uint64_t index = streamEnd_ - 1;
  if (index < state_.count) {
    if (index >= state_.bytes.size()) {  // what the journal did not say, learnt
      state_.bytes.push_back(c);
      return;
    }
    if (state_.bytes[index] == c) return;  // held already
    // Printed otherwise than the destination holds: the lines from here on
    // are withdrawn, and this one is printed again as it is now.
    withdrawFrom(lineStart(index));
  }
  deliverUpTo(streamEnd_);
}

void JournaledPrinterDevice::restartStream() { restartStreamAt(0); }

// The stream is the start of what is known: restarting it moves its end and
// copies nothing, so that a rebuild costs what its own keys print.
void JournaledPrinterDevice::restartStreamAt(uint64_t offset) {
  keepCandidate();
  streamEnd_ = static_cast<size_t>(offset);
  holding_ = true;
}

// A build printed since the last fact: what a file may hold past it.
void JournaledPrinterDevice::keepCandidate() {
  if (!resume_.pending || resume_.next < resume_.facts.size() || !state_.anchor || streamEnd_ <= state_.count) return;
  std::string line(stream().substr(static_cast<size_t>(state_.count), kMostPastTheJournal));
  if (std::find(resume_.candidates.begin(), resume_.candidates.end(), line) == resume_.candidates.end())
    resume_.candidates.push_back(line);
}

void JournaledPrinterDevice::release() {
  if (holding_) {
    holding_ = false;
  } else if (!resume_.pending) {
    return;
  }
  if (resume_.pending) {
    replayReached(kAllKeys);
    keepCandidate();
    // A file is its own witness; paper may hold a byte the journal does not know of.
    const bool mayHoldMore = state_.opened && !state_.anchor;
    // What a journal of an earlier version did not say, the end of the replay tells.
    if (state_.bytes.size() < state_.count && streamEnd_ > state_.bytes.size()) {
      state_.bytes.append(
          stream().substr(state_.bytes.size(),
                          static_cast<size_t>(std::min<uint64_t>(state_.count, streamEnd_)) - state_.bytes.size()));
    }
    if (resume_.leaving) {
      // The old destination first: it tells where it stopped. A file still
      // as this battle left it gives up the whole record, so that the new
      // one holds all of it and every later withdrawal is made there; else
      // what it holds and no longer stands is cut back where it can be.
      std::swap(destination_, resume_.leaving);
      carryOutOwedCut();
      askTheFile();
      if (state_.count > state_.takeover && cuttable(state_.takeover)) {
        note(fact(Kind::Cut, state_.takeover));
        carryOutOwedCut();
      } else if (std::optional<uint64_t> from = firstNotStanding(); from && cuttable(*from)) {
        note(fact(Kind::Cut, *from));
        carryOutOwedCut();
      }
      std::swap(destination_, resume_.leaving);
      resume_.leaving = nullptr;
      resume_.leftFor = true;
      if (mayHoldMore) endWhatACutLeftOpen(true);
      // The rest of a withdrawal line the old paper was owed goes to the new
      // one, as the rest of the record does.
      std::optional<OwedLine> owed = std::move(state_.line);
      note(fact(Kind::Printer, state_.count));
      state_.line = std::move(owed);
    } else {
      carryOutOwedCut();
      askTheFile();
    }
    if (mayHoldMore) endWhatACutLeftOpen(false);
    resume_.candidates.clear();
    resume_.pending = false;
  }
  settle();
}

void JournaledPrinterDevice::takeOverFrom(PrinterDevice& previous, bool isCommand, std::string target) {
  resume_.leaving = &previous;
  resume_.newIsCommand = isCommand;
  resume_.newTarget = std::move(target);
}

// Where what the destination holds first differs from the stream printed
// now (the start of its line), or the stream's end when it holds more.
std::optional<uint64_t> JournaledPrinterDevice::firstNotStanding() const {
  const size_t known = std::min<size_t>(state_.bytes.size(), streamEnd_);
  const auto differ = std::mismatch(state_.bytes.begin(), state_.bytes.begin() + static_cast<std::ptrdiff_t>(known),
                                    known_.begin());
  const uint64_t at = static_cast<uint64_t>(differ.first - state_.bytes.begin());
  if (at < known) return lineStart(at);
  if (streamEnd_ < state_.count) return streamEnd_;
  return std::nullopt;
}

// A cut between sending a byte to a device or a command and noting it leaves
// unknown whether the byte went out. A carriage return twice is one, and a
// line feed twice an empty line; anything else is made to read the same
// either way: at a line's start a carriage return, so that what comes next
// prints over it (the same character, or over a blank), and else the line
// is ended, withdrawn with the byte (a cut journaled for paper, first) and
// printed again. An owed withdrawal line, known to the letter, is printed
// again over itself.
// Before a new destination takes over (`leaving`), only the withdrawal is
// journaled, for the new one to print; a carriage return goes to it after.
void JournaledPrinterDevice::endWhatACutLeftOpen(bool leaving) {
  if (state_.line) {
    if (leaving) return;
    const OwedLine& owed = *state_.line;
    const char next = owed.text[static_cast<size_t>(owed.taken)];
    if (next == '\r' || next == '\n') return;
    const size_t lineEnd = owed.text.rfind('\n', static_cast<size_t>(owed.taken));
    const uint64_t from = lineEnd == std::string::npos ? 0 : lineEnd + 1;
    ensureOpened();
    if (from < owed.taken) note(fact(Kind::Withdrawal, from));
    destination_->send('\r');
    return;
  }
  if (!state_.unproven) return;
  const char c = *state_.unproven;
  const uint64_t count = state_.count;
  const uint64_t start = lineStart(count);
  const std::optional<uint64_t> differs = firstNotStanding();
  const bool stands = !differs && streamEnd_ > count && known_[static_cast<size_t>(count)] == c;
  if (stands && (c == '\r' || c == '\n')) return;
  if (start == count && (stands || c == ' ')) {
    if (leaving) return;
    if (resume_.leftFor && !opened_) {
      // To a new destination not opened yet: before its opening is
      // journaled, so that in a file it stands before the record's bytes,
      // as another's would.
      destination_->send('\r');
      ensureOpened(1);
      return;
    }
    ensureOpened();
    destination_->send('\r');
    return;
  }
  if (!leaving) ensureOpened();
  note(fact(Kind::Cut, differs ? std::min(*differs, start) : start));
  if (!leaving) sendOwedLine();
}

// Answers taken back leave the destination holding what no longer stands. A
// file is cut back at once; on paper the withdrawal waits until the program
// prints something else there, so that an answer taken back and given again
// (or redone) leaves the paper as it was.
void JournaledPrinterDevice::settle() {
  sendOwedLine();
  // Printed otherwise: withdrawn at once. Printed less: a file is cut back
  // now, paper waits.
  if (std::optional<uint64_t> from = firstNotStanding(); from && (*from < streamEnd_ || cuttable(*from))) {
    withdrawFrom(*from);
  }
  deliverUpTo(streamEnd_);
}

void JournaledPrinterDevice::close() {
  if (resume_.pending && !holding_) release();
  // The record ends with only what stands.
  if (!holding_ && streamEnd_ < state_.count) {
    withdrawFrom(lineStart(streamEnd_));
    deliverUpTo(streamEnd_);
  }
  destination_->close();
}

uint64_t JournaledPrinterDevice::lineStart(uint64_t index) const {
  uint64_t from = std::min<uint64_t>(index, state_.bytes.size());
  while (from > 0 && state_.bytes[from - 1] != '\n') --from;
  return from;
}

void JournaledPrinterDevice::note(DeliveryEvent e, std::string_view from) {
  if (journal_) {
    switch (e.kind) {
      case Kind::Printer: journal_->destination(resume_.newIsCommand, resume_.newTarget, e.offset); break;
      case Kind::Opened: journal_->opened(e.size, e.dev, e.ino, e.offset); break;
      case Kind::Delivered: journal_->delivered(e.offset); break;
      case Kind::Undelivered: journal_->undelivered(e.offset); break;
      case Kind::Withdrawn: journal_->withdrawn(e.offset); break;
      case Kind::Cut: journal_->cut(e.offset); break;
      case Kind::Withdrawal: journal_->withdrawal(e.offset); break;
    }
  }
  apply(e, from);
  if (e.kind != Kind::Withdrawal) journaledCount_ = state_.count;
}

// The byte a device or a command may hold past the count is the first
// printed there since the count was proven: the replay goes through the
// same builds as the run did, and the run sent the first it had there.
void JournaledPrinterDevice::apply(const DeliveryEvent& e, std::string_view from) {
  const uint64_t before = state_.count;
  if (e.kind != Kind::Undelivered && e.kind != Kind::Withdrawal) state_.exact = false;
  state_.apply(e, from, nameOf_);
  if (state_.count != before && !state_.exact) {
    state_.unproven.reset();
    if (streamEnd_ > state_.count) state_.unproven = known_[static_cast<size_t>(state_.count)];
  }
}

void JournaledPrinterDevice::ensureOpened(int64_t before) {
  if (opened_) return;
  PrinterOpening opening = destination_->open();
  opened_ = true;
  DeliveryEvent e = fact(Kind::Opened, state_.count);
  e.size = opening.startSize >= 0 ? opening.startSize + before : opening.startSize;
  e.dev = opening.dev;
  e.ino = opening.ino;
  note(e);
}

// Whether the file holds, at its very end, the bytes from `from` on as this
// battle wrote them: only those may be cut.
bool JournaledPrinterDevice::cuttable(uint64_t from) {
  if (from < state_.takeover || from > state_.count || !state_.anchor || state_.bytes.size() < state_.count)
    return false;
  std::optional<uint64_t> end = state_.fileAt(state_.count);
  const uint64_t cut = state_.count - from;
  if (!end || *end < cut) return false;
  std::optional<std::string> held = destination_->heldPast(*end - cut, state_.anchor->dev, state_.anchor->ino,
                                                           static_cast<size_t>(cut));
  return held && std::string_view(*held) == std::string_view(state_.bytes).substr(static_cast<size_t>(from));
}

// What the destination holds from `from` on no longer stands. Journaled
// first: a cut off run makes the cut again (none deeper), or sends the rest
// of the withdrawal line.
void JournaledPrinterDevice::withdrawFrom(uint64_t from) {
  ensureOpened();
  // A file's count, journaled at line ends only, must be exact first: the
  // cut and the withdrawal line are of what it holds.
  if (state_.countedByLine() && journaledCount_ < state_.count) note(fact(Kind::Delivered, state_.count));
  if (cuttable(from)) {
    note(fact(Kind::Cut, from));
    carryOutOwedCut();
    sendOwedLine();
  } else {
    note(fact(Kind::Withdrawn, from));
    sendOwedLine();
  }
}

// A cut owed is made unless it was: when the file no longer holds the bytes
// to cut where they were, it was made (and what follows is for the file to
// tell, as it tells what it took past the journal).
void JournaledPrinterDevice::carryOutOwedCut() {
  if (!state_.cut) return;
  const FileAnchor& a = *state_.anchor;
  const OwedCut& cut = *state_.cut;
  std::optional<std::string> held = destination_->heldPast(cut.end - cut.tail.size(), a.dev, a.ino,
                                                           static_cast<size_t>(cut.tail.size()));
  if (held && held->compare(0, cut.tail.size(), cut.tail) != 0) {
    state_.cut.reset();
    return;
  }
  if (destination_->cutBackOver(state_.cut->end, state_.cut->tail, a.dev, a.ino)) {
    state_.cut.reset();  // the next fact journaled says so
    return;
  }
  // Someone else wrote to the file since: it is paper now, and owes the
  // withdrawal line instead.
  note(fact(Kind::Withdrawn, state_.count));
}

// Each byte of the line journaled as it is taken, as a device's are.
void JournaledPrinterDevice::sendOwedLine() {
  while (state_.line) {
    ensureOpened();
    if (!state_.line) break;
    const uint64_t taken = state_.line->taken;
    destination_->send(state_.line->text[static_cast<size_t>(taken)]);
    note(fact(Kind::Withdrawal, taken + 1));
  }
}

// A file is its own witness: what it holds past the journal's last fact,
// when a build of the record printed since begins with it, it took already.
// Journaled before anything more is sent, so that a second cut never leaves
// the journal behind.
void JournaledPrinterDevice::askTheFile() {
  if (!state_.anchor || state_.cut || state_.line || state_.bytes.size() < state_.count) return;
  std::optional<uint64_t> end = state_.fileAt(state_.count);
  if (!end) return;
  std::optional<std::string> held = destination_->heldPast(*end, state_.anchor->dev, state_.anchor->ino,
                                                           kMostPastTheJournal);
  if (!held || held->empty()) return;
  // Anything after ours that someone else wrote stays, and the rest of the
  // record goes after it.
  const size_t ours = oursOf(*held);
  if (ours == 0) return;
  std::string source = state_.bytes + held->substr(0, ours);
  note(fact(Kind::Delivered, state_.count + ours), source);
  deliveredBefore_ = state_.count;
}

// How many of the bytes a file holds past the journal a build of the
// record printed there.
size_t JournaledPrinterDevice::oursOf(std::string_view held) const {
  size_t most = 0;
  for (const std::string& c : resume_.candidates) {
    const size_t n = std::min(c.size(), held.size());
    most = std::max(most, static_cast<size_t>(
                              std::mismatch(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(n), held.begin()).first -
                              c.begin()));
  }
  return most;
}

void JournaledPrinterDevice::deliverUpTo(uint64_t end) {
  while (state_.count < end && state_.count < streamEnd_) deliver(known_[static_cast<size_t>(state_.count)]);
}

// The opening is journaled before the first byte goes, and each byte's
// delivery as soon as the destination has it (a file's at line ends).
void JournaledPrinterDevice::deliver(char c) {
  ensureOpened();
  try {
    destination_->send(c);
  } catch (...) {
    // What the destination turns out never to have taken is still to be
    // delivered, to this destination mended or to a new one.
    uint64_t lost = std::min(destination_->untaken(), state_.count - deliveredBefore_);
    if (state_.countedByLine()) {
      state_.count -= lost;
      state_.bytes.resize(static_cast<size_t>(state_.count));
    } else {
      // Even with nothing given back: the fault says the byte did not go,
      // so that no resume takes it for one that may have.
      note(fact(Kind::Undelivered, state_.count - lost));
    }
    throw;
  }
  state_.took(c);
  if (!state_.countedByLine() || c == '\n') note(fact(Kind::Delivered, state_.count));
}

}  // namespace tarnwick
