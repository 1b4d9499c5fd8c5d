// Whose a journal is. A journal names the record command to run and the
// keys to act on, so one that someone else could have written is not taken.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

inline bool isUsersOwnJournal(const struct stat& st) {
  return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace tarnwick
