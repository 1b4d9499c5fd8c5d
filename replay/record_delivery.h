// How much of the printed record a cut-off run had delivered.
#pragma once

#include <cstdint>

#include "journal/journal_contents.h"

namespace tarnwick {

// The record stream's bytes that the journal's destinations hold: what the
// journal last recorded as delivered, or for a file one byte more when the
// file holds it (the run was cut off between writing a byte and journaling
// it). A file that holds anything else (changed since by someone else) is
// not trusted over the journal.
uint64_t deliveredSoFar(const JournalContents& contents);

}  // namespace tarnwick
