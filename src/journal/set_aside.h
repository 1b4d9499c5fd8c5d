// A journal the user chose not to resume when it was offered: a small mark
// beside it ("<journal>.set-aside") holding the journal's size at that
// moment. The journal itself is never touched, so it stays resumable with
// --resume FILE; once it grows (resumed since), the mark no longer holds.
#pragma once

#include <sys/types.h>

#include <string>

namespace tarnwick {

std::string setAsideMarkPath(const std::string& journalPath);

// Marks the journal, `size` bytes long, as set aside; false when the mark
// cannot be written (the journal is then offered again next time).
bool setAside(const std::string& journalPath, off_t size);

// Whether the journal, now `size` bytes long, was set aside at that size.
bool isSetAside(const std::string& journalPath, off_t size);

// The mark's own modification time (when it was set aside), 0 without one.
time_t setAsideTime(const std::string& journalPath);

// Removes the mark, if any.
void clearSetAside(const std::string& journalPath);

}  // namespace tarnwick
