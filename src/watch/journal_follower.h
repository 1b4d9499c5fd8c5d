// A journal read as it grows, by one that only watches: bytes are taken as
// they are appended, and each complete line is checked and applied as it
// comes, so that a long evening is read once, not again at every key. The
// first line that is not sound stops it there: what was read up to it
// stands, with a line saying what is wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/clock.h"

namespace tarnwick {

class JournalFollower {
 public:
  // Journals of any other `version` are refused by name.
  explicit JournalFollower(std::string version);

  // Bytes appended to the journal since the last call.
  void append(std::string_view bytes);
  // The file is now `size` bytes long, shorter than what was taken: a resume
  // cutting off a torn last line, or a cut made by hand into sound lines.
  void cutBackTo(uint64_t size);
  // Stops with `why` (the journal was replaced, removed, unreadable).
  void stop(const std::string& why);

  // Once stopped: what is wrong, the journal read up to the line before it.
  const std::string& problem() const { return problem_; }
  bool stopped() const { return stopped_; }
  // Written by a tarnwick of another version (problem() names it).
  bool otherVersion() const { return otherVersion_; }
  // The header, options and first printer record are read.
  bool begun() const { return lines_ >= 3; }
  int width() const { return width_; }
  // The keys as decoded, undo, redo and view as their command codes.
  const std::vector<std::string>& keys() const { return keys_; }
  const std::vector<TimeOfDay>& times() const { return times_; }
  // The recalls of the campaign's forces at a side's name, as journaled.
  const std::vector<std::string>& recallFacts() const { return recallFacts_; }
  // The battle keeps a campaign, so that Up at a side's name recalls.
  bool campaignKept() const { return campaignKept_; }
  bool finished() const { return finished_; }
  // Bytes of complete lines, and of all taken (a torn last line included).
  uint64_t consumed() const { return consumed_; }
  uint64_t taken() const { return consumed_ + partial_.size(); }
  bool tornTail() const { return !partial_.empty(); }

 private:
  void line(std::string_view line);
  // What is wrong with a record after the header, if anything.
  std::optional<std::string> apply(std::string_view body);
  void damaged(const std::string& what);

  std::string version_;
  std::string partial_;  // the last line's bytes so far
  std::string problem_;
  bool stopped_ = false;
  bool otherVersion_ = false;
  std::size_t lines_ = 0;
  int width_ = 80;
  std::vector<std::string> keys_;
  std::vector<TimeOfDay> times_;
  std::vector<std::string> recallFacts_;
  bool campaignKept_ = false;
  bool finished_ = false;
  uint64_t consumed_ = 0;
};

}  // namespace tarnwick
