// The journal file a watcher follows: opened to read and nothing else, its
// growth told by the kernel's file notifications, so that an idle watcher
// sleeps until the journal changes (or a second passes). It never locks,
// writes, moves or removes anything.
//
// The kernel wakes a watcher inside the referee's write, which costs the
// referee at every line. So the journal's notification is asked for once:
// after it the watcher reads on a short timer while the journal grows, and
// asks again only when a few ticks have found nothing new, reading once
// more after asking so that nothing written in between is missed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "system/file_descriptor.h"

namespace tarnwick {

class JournalFollower;

class FollowedFile {
 public:
  // Opens `path` read-only; valid() false, and problem() why, when it
  // cannot be followed.
  explicit FollowedFile(std::string path);

  bool valid() const { return fd_.valid(); }
  const std::string& problem() const { return problem_; }
  const std::string& path() const { return path_; }
  uid_t owner() const { return owner_; }

  // Hands the follower what was appended since the last call, or tells it
  // of a cut, a replacement or a removal. True when it took anything.
  bool update(JournalFollower& follower);
  // Waits until the journal (or its folder) changes, `other` (when >= 0)
  // is readable, or `milliseconds` pass. True when `other` is readable.
  // While the journal grows, the wait is a tick of a few milliseconds; once
  // ticks have found nothing for a while, a wait asks for the notification
  // again and returns at once, for the caller to read once more.
  bool wait(int other, int milliseconds);
  // Whether a running tarnwick holds the journal (its lock, as the kernel
  // lists it: nothing is locked to find out).
  bool held() const;

 private:
  std::string path_;
  std::string problem_;
  FileDescriptor fd_;
  FileDescriptor notify_;
  int journalWatch_ = -1;  // the journal's one-shot watch; -1 once it has fired
  bool asked_ = false;     // the journal's notification is asked for (or cannot be)
  bool took_ = false;      // update() took something since the last wait()
  int quietTicks_ = 0;     // ticks in a row that found nothing new
  void askForNotification();
  void takeNotifications();
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  uid_t owner_ = 0;
  uint64_t offset_ = 0;
};

// The files the kernel lists an exclusive flock on, as "dev:ino" (see lockedName).
std::vector<std::string> flockedForWriting();
std::string lockedName(dev_t dev, ino_t ino);
bool flockedForWriting(dev_t dev, ino_t ino);

}  // namespace tarnwick
