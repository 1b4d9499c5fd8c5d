/*
 * Offers the standing forces one step at a time and remembers each answer under its entry and
 * step. A call of begin opens an entry, prepare may read the campaign ahead, and at looks first
 * among the remembered answers, then in the followed facts when watching, and only otherwise in
 * the campaign. Answers taken from the campaign are journaled through factOf, and read turns such
 * facts back into forces. The last force shown stays available to chosen until the next entry
 * begins.
 */
#include "campaign/force_recall.h"

#include <cstdio>
#include <cstdlib>

#include "campaign/campaign_format.h"
#include "campaign/campaign_keeper.h"
#include "journal/shown_text.h"
#include "journal/journal_writer.h"

namespace tarnwick {

namespace {

const char* typeWord(char c) { return c == 'C' ? "cavalry" : c == 'I' ? "infantry" : "wagons or chariots"; }

// What a line entry takes: printable ASCII. Every name a battle wrote was
// typed into one; a byte outside it came by hand into the file.
std::string asEntered(const std::string& text) { return excerpt(text, std::string::npos); }

// The month is taken from characters 5 and 6 and the day from 8 and 9. A text too short, or a
// month outside 1 to 12, comes back unchanged, which also keeps the index into kMonths in range.
std::string dayAndMonth(const std::string& fought) {
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (fought.size() < 10) return fought;
  const int month = std::atoi(fought.substr(5, 2).c_str()), day = std::atoi(fought.substr(8, 2).c_str());
  if (month < 1 || month > 12) return fought;
  return std::to_string(day) + ' ' + kMonths[month - 1];
}

}  // namespace

ForceRecall::ForceRecall(CampaignFile file, JournalWriter* journal, std::vector<std::string> facts, int width)
    : file_(std::move(file)), journal_(journal), width_(width) {
  for (const std::string& fact : facts)
    if (Step step; isFact(fact)) {
      std::optional<CampaignForce> force;
      if (read(fact, step, force)) answers_[step] = std::move(force);
    }
}

std::string ForceRecall::noteOf(const CampaignForce& f) {
  const std::string& c = f.code;
  std::string note = campaign::plainText(f.left) + " of " + campaign::plainText(f.firstStart) + " left";
  // Each of the four letters is judged by its place; a code of another length is left out of the
  // note.
  if (c.size() == 4) {
    note += std::string("; ") + typeWord(c[0]) + (c[1] == 'C' ? ", close" : ", open") +
            (c[2] == 'S' ? ", shielded" : ", unshielded") +
            (c[3] == 'U'   ? ", unarmoured"
             : c[3] == 'M' ? ", mail"
                           : ", plate");
  }
  // The method at searches for "; last fought " to shorten a long note, so the two wordings must
  // change together.
  note += "; last fought " + dayAndMonth(f.lastFought);
  if (!f.lastAgainst.empty()) note += " against " + f.lastAgainst;
  return note;
}

// The fields one to a line: the fact is hex in the journal, and a name may hold anything.
std::string ForceRecall::factOf(Step step, const std::optional<CampaignForce>& f) {
  std::string fact = "recall " + std::to_string(step.first) + ' ' + std::to_string(step.second);
  if (!f) return fact + " -";
  return fact + " +\n" + f->name + '\n' + f->code + '\n' + campaign::realText(f->left) + '\n' +
         campaign::realText(f->firstStart) + '\n' + std::to_string(f->battles) + '\n' + f->lastFought + '\n' +
         f->lastAgainst;
}

// The reverse of factOf: false for a fact of another shape, in which case `force` is left alone. A
// true result with an empty `force` means that the recall had nothing at that step.
bool ForceRecall::read(const std::string& fact, Step& step, std::optional<CampaignForce>& force) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = fact.find('\n', start);
    // Empty fields are kept, so a force with no last opponent still gives eight parts: the heading
    // and seven fields.
    parts.push_back(fact.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  char mark = 0;
  unsigned long long entry = 0, index = 0;
  if (std::sscanf(parts[0].c_str(), "recall %llu %llu %c", &entry, &index, &mark) != 3) return false;
  step = Step(entry, index);
  if (mark == '-' && parts.size() == 1) {
    force.reset();
    return true;
  }
  if (mark != '+' || parts.size() != 8) return false;
  CampaignForce f;
  f.name = parts[1];
  f.code = parts[2];
  // A figure that does not parse becomes 0 and does not spoil the rest of the fact.
  f.left = campaign::parseReal(parts[3]).value_or(0);
  f.firstStart = campaign::parseReal(parts[4]).value_or(0);
  f.battles = std::atoi(parts[5].c_str());
  f.lastFought = parts[6];
  f.lastAgainst = parts[7];
  force = std::move(f);
  return true;
}

std::optional<Recalled> ForceRecall::at(std::size_t index) {
  const Step step(entry_, index);
  auto known = answers_.find(step);
  // Facts are taken in order until the wanted step turns up; those for other steps are stored on
  // the way, so no fact is asked for twice. When none comes, the step has no answer and nothing is
  // remembered.
  while (known == answers_.end() && followed_) {
    const std::optional<std::string> fact = followed_(factsFollowed_);
    if (!fact) return std::nullopt;
    ++factsFollowed_;
    Step at;
    std::optional<CampaignForce> force;
    if (read(*fact, at, force)) answers_.insert_or_assign(at, std::move(force));
    known = answers_.find(step);
  }
  if (known == answers_.end()) {
    if (!standing_) {
      // Settling comes before the count is compared, because it may itself write to the file and
      // so make the reading done ahead out of date.
      if (keeper_ != nullptr) keeper_->settle(true);
      readDue_ = false;
      if (!book_ || bookAt_ != writes()) {
        book_ = readingOf(file_);
        bookAt_ = writes();
      }
      problems_ = book_->problems;
      // The entry holds on to this one reading, so its further steps index the same list even if
      // book_ is replaced.
      standing_ = book_;
    }
    std::optional<CampaignForce> answer;
    // A step past the last force is an answer too: it is journaled as none, so a replay stops at
    // the same place.
    if (index < standing_->standing.size()) answer = standing_->standing[index];
    if (journal_ != nullptr) journal_->campaign(factOf(step, answer));
    known = answers_.emplace(step, std::move(answer)).first;
  }
  const std::optional<CampaignForce>& answer = known->second;
  if (!answer) return std::nullopt;
  shown_ = answer;
  std::string note = noteOf(*answer);
  // Short of the last column: "last fought" becomes "fought", then the cut is marked.
  const size_t room = static_cast<size_t>(width_ - 1);
  if (note.size() > room) {
    // Skipping "; " and erasing the five characters of "last " leaves "; fought ".
    const size_t last = note.find("; last fought ");
    if (last != std::string::npos) note.erase(last + 2, 5);
  }
  if (note.size() > room) note = note.substr(0, room - 1) + '~';
  return Recalled{answer->name, note};
}

std::shared_ptr<const ForceRecall::Reading> ForceRecall::readingOf(const CampaignFile& file) {
  CampaignRoster roster = file.readForces();
  auto r = std::make_shared<Reading>();
  r->problems = std::move(roster.problems);
  if (roster.newer)
    r->problems.push_back(file.path() + ": is of a newer format (version " + std::to_string(roster.version) +
                          ") than this program reads; nothing in it was recalled");
  for (CampaignForce& f : roster.forces) {
    if (f.fallen) continue;
    // Recalled, the name goes into the entry, the record and the journal's
    // facts (a line of its own each), as a typed one does.
    if (asEntered(f.name) != f.name) {
      r->problems.push_back(file.path() + ": the force \"" + printable(f.name) +
                            "\" is not offered at Up: its name holds a character no entry takes");
      continue;
    }
    // An odd character here does not cost the force its place, as one in its own name does: the
    // opponent's name is only shown, so it is altered instead.
    f.lastAgainst = asEntered(f.lastAgainst);
    r->standing.push_back(std::move(f));
  }
  return r;
}

// After rewindTo the number is used again, so the repeated entry finds its old answers under the
// same steps.
void ForceRecall::begin() {
  ++entry_;
  shown_.reset();
  standing_.reset();
  // A reading is due when there is none or the keeper has written since; when following facts it
  // never is.
  readDue_ = !followed_ && !(book_ && bookAt_ == writes());
}

void ForceRecall::prepare() {
  if (!readDue_) return;
  readDue_ = false;
  // The keeper is not settled here; at does that and reads again if the count of writes has moved.
  book_ = readingOf(file_);
  bookAt_ = writes();
}

// Without a keeper the count stays 0, so one reading serves all entries.
std::size_t ForceRecall::writes() const { return keeper_ != nullptr ? keeper_->writes() : 0; }

// A name changed after it was recalled no longer matches, and the side is then not taken as the
// recalled force.
std::optional<CampaignForce> ForceRecall::chosen(const std::string& name) const {
  if (shown_ && shown_->name == name) return shown_;
  return std::nullopt;
}

}  // namespace tarnwick
