/*
 * Turns appended bytes into checked records. append() splits them at newlines and keeps an
 * unfinished line in partial_; line() checks each whole line, and apply() sorts its record into
 * keys, times, recalls and flags. lines_ counts the sound lines and so decides what the next must
 * be: the header, the options, a printer record, then any known type. The first fault goes through
 * stop(), after which append() and cutBackTo() change nothing.
 */
#include "watch/journal_follower.h"

#include <optional>
#include <utility>

#include "journal/journal_format.h"
#include "journal/shown_text.h"
#include "journal/journal_reader.h"
#include "terminal/command_keys.h"

namespace tarnwick {

JournalFollower::JournalFollower(std::string version) : version_(std::move(version)) {}

void JournalFollower::append(std::string_view bytes) {
  while (!bytes.empty() && !stopped()) {
    const std::size_t end = bytes.find('\n');
    const std::size_t bound = lines_ == 0 ? journal::kMaxHeaderLength : journal::kMaxLineLength;
    if (end == std::string_view::npos) {
      // Checked before any newline is seen, so that a file without one cannot make partial_ grow
      // past the bound.
      if (partial_.size() + bytes.size() > bound) {
        damaged(lines_ == 0 ? "not a tarnwick journal" : "a line longer than any record");
        return;
      }
      partial_.append(bytes);
      return;
    }
    if (partial_.size() + end > bound) {
      damaged(lines_ == 0 ? "not a tarnwick journal" : "a line longer than any record");
      return;
    }
    std::string_view whole = bytes.substr(0, end);
    if (!partial_.empty()) {
      partial_.append(whole);
      // From here whole is a view into partial_, which must stay untouched until line() has
      // returned.
      whole = partial_;
    }
    // The newline counts too: "ab" followed by "c\n" makes one line of 4 bytes.
    const uint64_t length = whole.size() + 1;
    line(whole);
    if (stopped()) return;
    // Counted only once the line proved sound, so consumed_ stops just before a refused line.
    consumed_ += length;
    partial_.clear();
    bytes.remove_prefix(end + 1);
  }
}

// With 100 bytes consumed and 20 in partial_, a cut to 110 keeps 10 bytes of the partial line,
// while a cut to 90 reaches into records already applied, which cannot be taken back, and stops
// the follower.
void JournalFollower::cutBackTo(uint64_t size) {
  if (stopped() || size >= taken()) return;
  if (size >= consumed_) {
    partial_.resize(static_cast<std::size_t>(size - consumed_));
    return;
  }
  stop("the journal was cut back");
}

void JournalFollower::stop(const std::string& why) {
  // The first reason stands; later calls do not overwrite it.
  if (stopped_) return;
  stopped_ = true;
  problem_ = why;
}

void JournalFollower::damaged(const std::string& what) {
  stop("damaged at line " + std::to_string(lines_ + 1) + " (" + what + ")");
}

void JournalFollower::line(std::string_view text) {
  std::optional<std::string_view> body = journal::decodeLine(text);
  if (lines_ == 0) {
    const std::string magic = std::string(journal::kMagic) + ' ';
    // Tested on the raw text before the check sum, so that a foreign file is called no journal
    // rather than a damaged one.
    if (text.substr(0, magic.size()) != magic) return stop("not a tarnwick journal");
    if (!body) return damaged("check sum does not match");
    // Also keeps the substr below within the body, since it throws when its start lies past the
    // end.
    if (body->size() <= magic.size()) return damaged("no version");
    const std::string version(body->substr(magic.size()));
    if (version != version_) {
      otherVersion_ = true;
      return stop("written by tarnwick " + excerpt(version) + ", this is tarnwick " + printable(version_));
    }
    ++lines_;
    return;
  }
  if (!body) return damaged("check sum does not match");
  if (finished_) return damaged("record after the finished record");
  if (std::optional<std::string> wrong = apply(*body)) return damaged(*wrong);
  // Tested after apply(), so the record just taken is included in the sum.
  if (keys_.size() + times_.size() > kMaxKeptRecords) return damaged("more records than a battle's journal holds");
  ++lines_;
}

// Only what the battle's screens depend on is read closely; the record's
// delivery facts are for the referee's printer, which a watch never drives.
std::optional<std::string> JournalFollower::apply(std::string_view body) {
  std::vector<std::string_view> f = journal::fields(body);
  const std::string_view type = f[0];
  // lines_ is raised only after apply() succeeds, so 1 here means the second line is being read.
  if (lines_ == 1) {
    if (type != "options" || f.size() != 5 || (f[1] != "80" && f[1] != "40")) return "malformed options record";
    width_ = f[1] == "80" ? 80 : 40;
    return std::nullopt;
  }
  if (lines_ == 2 && type != "printer") return "the first printer record should come here";
  if (type == "key") {
    std::optional<std::string> key;
    if (f.size() == 2) key = journal::unhex(f[1]);
    if (!key || !journal::isKeyText(*key)) return "malformed key record";
    keys_.push_back(std::move(*key));
  } else if (type == "undo" || type == "redo" || type == "view") {
    if (f.size() != 1) return "malformed " + std::string(type) + " record";
    // These go into the same list as typed keys, which keeps their order among them.
    keys_.push_back(keys::special(type == "undo" ? keys::kUndo : type == "redo" ? keys::kRedo : keys::kOutlook));
  } else if (type == "time") {
    std::optional<TimeOfDay> t;
    if (f.size() == 2) t = journal::parseTime(f[1]);
    if (!t) return "malformed time record";
    times_.push_back(*t);
  } else if (type == "finished" || type == "resumed") {
    if (f.size() != 1) return "malformed " + std::string(type) + " record";
    finished_ = type == "finished";
  } else if (type == "campaign") {
    std::optional<std::string> fact;
    if (f.size() == 2) fact = journal::unhex(f[1]);
    if (!fact) return "malformed campaign record";
    // What the campaign file holds is the referee's; what a recall put into
    // the battle is what the screens depend on.
    if (fact->rfind("recall ", 0) == 0) recallFacts_.push_back(std::move(*fact));
    // Whether the battle keeps a campaign is journaled before its first key.
    if (fact->rfind("file ", 0) == 0) campaignKept_ = true;
  } else if (type != "printer" && type != "opened" && type != "delivered" && type != "undelivered" &&
             type != "withdrawn" && type != "cut" && type != "withdrawal") {
    return "unknown record";
  }
  return std::nullopt;
}

}  // namespace tarnwick
