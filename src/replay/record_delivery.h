// What the record's destination holds: the one set of delivery rules. The
// live run applies each fact as it journals it, and a resume applies the
// facts its journal holds, each to the build of the record the program had
// printed when it was journaled, so that both know the same.
//
// The states a destination can be in:
// - it holds the stream's first `count` bytes, `bytes`, as they were
//   printed then (answers taken back since may print otherwise);
// - a file is anchored besides: its size `anchor.size` stood for stream
//   offset `anchor.offset`, so our bytes lie at known places, to be read
//   back at a resume (the file is its own witness: it may hold one line
//   more than the journal says) and to be cut back. A file is anchored at
//   each opening and is paper from the moment it takes a withdrawal line;
// - it may owe a cut back (journaled, perhaps not yet carried out): of
//   `cut.tail`, the bytes withdrawn, at the file's end `cut.end`;
// - it may owe a withdrawal line (journaled, perhaps not all of it taken);
// - a device or a command may hold one byte more than `count`: the one a
//   cut came between sending and noting. Which byte that would be the
//   replay tells (`unproven`: the first printed at `count` since the count
//   was last proven); whether it went out nothing tells, so a resume
//   withdraws the line it belongs to with it (a `cut` journaled for paper),
//   named by as much as may be out. A fault says exactly what was taken
//   (`undelivered`), and then nothing is in doubt.
// A fact is journaled before what it says is carried out; a byte taken is
// journaled after it (for a file, at line ends only).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "journal/journal_contents.h"
#include "replay/record_withdrawal.h"

namespace tarnwick {

struct FileAnchor {
  int64_t size = 0;
  uint64_t offset = 0;
  uint64_t dev = 0, ino = 0;
};

struct OwedCut {
  uint64_t end = 0;  // the file's size before the cut
  std::string tail;  // the bytes at its end to cut off
};

struct OwedLine {
  std::string text;
  uint64_t taken = 0;
};

struct DeliveryState {
  uint64_t takeover = 0;  // where the current destination took the stream over
  uint64_t count = 0;
  // The stream as the destinations hold it: `count` bytes, but for any a
  // journal of an earlier version leaves to be learnt from the next print.
  std::string bytes;
  std::optional<FileAnchor> anchor;
  std::optional<OwedCut> cut;
  std::optional<OwedLine> line;
  bool opened = false;           // by the current destination: it may hold bytes
  std::optional<char> unproven;  // told by the replay, before each fact
  bool exact = false;            // since a fault: no byte past `count` is in doubt

  // Applies one journaled fact. The bytes it says were delivered are taken
  // from `stream`, the record as printed when it was journaled; withdrawn
  // lines are named by `nameOf`.
  void apply(const DeliveryEvent& e, std::string_view stream, const RecordLineName& nameOf);
  // A byte taken that the journal learns of only at the line's end (a file).
  void took(char c);
  // Where the file's bytes for stream offset `offset` end, when anchored.
  std::optional<uint64_t> fileAt(uint64_t offset) const;
  // A file counted only at line ends, else at every byte taken.
  bool countedByLine() const { return anchor.has_value(); }
};

// The record stream's bytes that the journal proves its destinations took:
// the current destination's last `delivered`, or the offset at its last
// opening, or where it took over.
uint64_t deliveredSoFar(const JournalContents& contents);

}  // namespace tarnwick
