// What the program does while it waits on something other than a key (a
// printer that is slow to take a byte): the terminal takes the keys that
// arrive meanwhile, so that each is decoded when it comes.
#pragma once

namespace tarnwick {

class WaitCompanion {
 public:
  virtual ~WaitCompanion() = default;
  // Readable when there is something to take.
  virtual int waitDescriptor() const = 0;
  virtual void takeWhileWaiting() = 0;
};

}  // namespace tarnwick
