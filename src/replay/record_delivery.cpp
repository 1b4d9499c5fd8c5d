#include "replay/record_delivery.h"

#include <algorithm>

namespace tarnwick {

namespace {

// Extends `bytes` towards `to` bytes from `stream`, as far as it reaches:
// what it does not reach is learnt from the next print.
void takeFrom(std::string& bytes, uint64_t to, std::string_view stream) {
  if (bytes.size() >= to || stream.size() <= bytes.size()) return;
  bytes.append(stream.substr(bytes.size(), static_cast<size_t>(to) - bytes.size()));
}

void cutTo(std::string& bytes, uint64_t to) {
  if (bytes.size() > to) bytes.resize(static_cast<size_t>(to));
}

}  // namespace

void DeliveryState::apply(const DeliveryEvent& e, std::string_view stream, const RecordLineName& nameOf) {
  using Kind = DeliveryEvent::Kind;
  switch (e.kind) {
    case Kind::Printer:
      // The new destination holds nothing; what the old ones took stays known.
      takeFrom(bytes, e.offset, stream);
      cutTo(bytes, e.offset);
      count = takeover = e.offset;
      opened = false;
      anchor.reset();
      cut.reset();
      line.reset();
      return;
    case Kind::Opened:
      // Comes after an owed cut is carried out, never between a withdrawal
      // line's journaling and its bytes.
      takeFrom(bytes, e.offset, stream);
      count = std::max(count, e.offset);
      opened = true;
      if (e.size >= 0) {
        anchor = FileAnchor{e.size, e.offset, e.dev, e.ino};
      } else {
        anchor.reset();
      }
      cut.reset();
      return;
    case Kind::Delivered:
      takeFrom(bytes, e.offset, stream);
      cutTo(bytes, e.offset);
      count = e.offset;
      cut.reset();
      line.reset();
      return;
    case Kind::Undelivered:
      // Known exactly, as a fault tells it: nothing past it went out.
      exact = true;
      unproven.reset();
      cutTo(bytes, e.offset);
      count = e.offset;
      return;
    case Kind::Cut:
      if (std::optional<uint64_t> end = fileAt(count); end && e.offset <= count) {
        cut = OwedCut{*end, bytes.substr(static_cast<size_t>(e.offset))};
        count = e.offset;
        cutTo(bytes, e.offset);
        takeover = std::min(takeover, e.offset);
        return;
      }
      [[fallthrough]];  // nothing known to cut: named on paper instead
    case Kind::Withdrawn: {
      // A cut journaled for paper: the byte that may be out is of the last
      // line withdrawn, which is ended first whether or not it went.
      const bool mayHold = e.kind == Kind::Cut && !anchor && unproven.has_value();
      // A cut owed and found impossible is named instead.
      std::string withdrawn = cut ? cut->tail
                                  : std::string(
                                        std::string_view(bytes).substr(std::min<size_t>(bytes.size(), e.offset)));
      if (mayHold && !cut) withdrawn.push_back(*unproven);
      cut.reset();
      line = OwedLine{withdrawalLine(withdrawn, nameOf, mayHold), 0};
      count = std::min(count, e.offset);
      cutTo(bytes, count);
      takeover = std::min(takeover, e.offset);
      anchor.reset();  // what a file holds after a withdrawal line is not ours alone to cut
      return;
    }
    case Kind::Withdrawal:
      if (line) {
        line->taken = std::min<uint64_t>(e.offset, line->text.size());
        if (line->taken == line->text.size()) line.reset();
      }
      return;
  }
}

void DeliveryState::took(char c) {
  bytes.push_back(c);
  ++count;
}

std::optional<uint64_t> DeliveryState::fileAt(uint64_t offset) const {
  if (!anchor) return std::nullopt;
  const int64_t at = anchor->size + static_cast<int64_t>(offset) - static_cast<int64_t>(anchor->offset);
  if (at < 0) return std::nullopt;
  return static_cast<uint64_t>(at);
}

uint64_t deliveredSoFar(const JournalContents& contents) {
  if (contents.destinations.empty()) return 0;
  return provenDelivered(contents.destinations.back());
}

}  // namespace tarnwick
