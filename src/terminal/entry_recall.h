// What Up and Down bring into a line entry that can recall earlier
// answers (the campaign's forces at a side's name): Up steps to older ones,
// Down back to newer ones and at last to what was typed. Without one, Up and
// Down are refused as ever.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tarnwick {

struct Recalled {
  std::string text;  // put into the entry
  std::string note;  // shown on the line under it
};

class EntryRecall {
 public:
  virtual ~EntryRecall() = default;
  // An entry begins: nothing of it is recalled yet.
  virtual void begin() = 0;
  // The `index`-th recall, the latest first; nullopt when there are no more.
  virtual std::optional<Recalled> at(std::size_t index) = 0;
  // The entry waits for a key and none is pending: a moment for the work a
  // first Up would otherwise wait on. `prepares()` says whether any is left.
  virtual bool prepares() const { return false; }
  virtual void prepare() {}
};

}  // namespace tarnwick
