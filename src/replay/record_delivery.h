// How much of the printed record a cut-off run had delivered. The journal
// proves part of it; a file destination, its own witness, may hold more:
// the bytes a run wrote after the journal's last word on it.
#pragma once

#include <cstdint>
#include <string_view>

#include "journal/journal_contents.h"

namespace tarnwick {

// The record stream's bytes that the journal proves its destinations took:
// the current destination's last `delivered`, or the offset at its last
// opening, or where it took over.
uint64_t deliveredSoFar(const JournalContents& contents);

// Of `stream`, the record stream from offset `from` (what the journal
// proves, as deliveredSoFar gives it) on, how many bytes the current
// destination holds already: for a file, all of its bytes after `from` when
// they begin `stream` exactly. 0 for a device or a command, and for a file
// that is gone, is not the one opened, is shorter than the journal knows, or
// holds anything else (someone else wrote to it since): the rest of the
// record then goes after whatever it holds, never lost.
uint64_t heldByFile(const JournalContents& contents, uint64_t from, std::string_view stream);

}  // namespace tarnwick
