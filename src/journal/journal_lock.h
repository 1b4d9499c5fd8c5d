// A journal's lock, as the programs sharing a folder use it. A running
// battle holds it exclusively for as long as it journals; so does a start
// from the moment it chooses a journal to offer or resume, so that no other
// program removes or takes that journal meanwhile. Readers only test it.
// Whatever removes a journal takes the lock first and passes over one that
// someone holds. Nor is a journal that another user could have written
// taken: it names the record command to run and the keys to act on.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace tarnwick {

// Whether the journal stat'ed as `st` is the user's and writable by them alone.
inline bool isUsersOwnJournal(const struct stat& st) {
  return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Takes the exclusive lock of the journal open on `fd` without waiting for
// a program that holds it: true when taken; false with errno EWOULDBLOCK
// when a program holds it, or another errno when it cannot be locked. A
// reader that only tests the lock holds it for a moment: that is waited out.
bool lockJournal(int fd);

// Whether `path` still names the file open on `fd`, and that file is still
// linked: what was opened and locked is what the folder shows.
bool namesFile(const std::string& path, int fd);

// Removes the journal at `path`, with its set-aside mark, when no program
// holds it and it is still the file seen (`seen`: same identity, size and
// modification time, so that nothing was written since it was judged).
// False when it stays.
bool removeJournalIfUnchanged(const std::string& path, const struct stat& seen);

// Removes the journal open on `fd`, whose exclusive lock the caller holds,
// with its set-aside mark, if `path` still names it.
bool removeHeldJournal(const std::string& path, int fd);

}  // namespace tarnwick
