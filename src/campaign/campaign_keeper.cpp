/*
 * Brings the campaign file into line with the battles that stand, and journals each step so that a
 * cut run can be picked up again. The constructor rebuilds the written battles from the journal's
 * facts, and finishOwed appends the lines they still lack. During a run, ended and takenBack
 * change the standing battles and call settle, which compares these with the written ones,
 * withdraws those that no longer stand and writes the new ones. The first failed file access is
 * kept as the trouble, and later calls of settle then do nothing.
 */
#include "campaign/campaign_keeper.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "campaign/campaign_format.h"
#include "journal/journal_writer.h"

namespace tarnwick {

namespace {

// Each piece keeps its "\n", so it can be compared whole with a line about to be written; a last
// piece without one is kept as it is, and an empty text gives no pieces.
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const size_t size = end == std::string_view::npos ? text.size() : end + 1;
    lines.emplace_back(text.substr(0, size));
    text.remove_prefix(size);
  }
  return lines;
}

}  // namespace

std::string CampaignKeeper::entryFact(std::size_t answers, const std::vector<std::string>& lines) {
  std::string fact = "entry " + std::to_string(answers) + ' ';
  for (const std::string& line : lines) fact += line;
  return fact;
}

std::string CampaignKeeper::markFact(const char* kind, const std::string& id) { return std::string(kind) + ' ' + id; }

CampaignKeeper::CampaignKeeper(CampaignFile file, JournalWriter* journal, std::vector<std::string> facts, Hooks hooks)
    : file_(std::move(file)), journal_(journal), hooks_(std::move(hooks)) {
  // The order of the facts matters: a mark only reaches battles whose entry fact came before it.
  for (const std::string& fact : facts) {
    const size_t blank = fact.find(' ');
    const std::string kind = fact.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : fact.substr(blank + 1);
    if (kind == "entry") {
      const size_t at = rest.find(' ');
      if (at == std::string::npos) continue;
      Written w;
      w.answers = std::strtoull(rest.substr(0, at).c_str(), nullptr, 10);
      w.lines = splitLines(std::string_view(rest).substr(at + 1));
      // The header line is put in front so that the lines read as a small campaign of their own.
      CampaignBook book = readCampaign(campaign::headerLine() + rest.substr(at + 1), "");
      if (book.battles.size() != 1) continue;  // not one this program journaled
      w.entry = std::move(book.battles.front());
      written_.push_back(std::move(w));
      continue;
    }
    for (Written& w : written_) {
      if (w.entry.id != rest) continue;
      if (kind == "entered") w.entered = true;
      if (kind == "withdraw") w.withdrawn = true;
      if (kind == "withdrew") w.withdrew = true;
    }
  }
}

void CampaignKeeper::journal(const std::string& fact) {
  if (journal_ != nullptr) journal_->campaign(fact);
}

bool CampaignKeeper::failedWith(const std::string& why) {
  // The first reason stays, since later ones may only follow from it; the false lets a caller
  // return the failure directly.
  if (!trouble_) trouble_ = why;
  return false;
}

bool CampaignKeeper::appendMissing(const std::string& id, const std::vector<std::string>& lines) {
  std::string trouble;
  std::vector<std::string> held = file_.linesOf(id, trouble);
  if (!trouble.empty()) return failedWith("tarnwick: campaign " + trouble);
  std::vector<std::string> missing;
  for (const std::string& line : lines) {
    auto found = std::find(held.begin(), held.end(), line);
    if (found != held.end()) {
      // Each held line answers for one wanted line only: if two equal exchange lines are wanted
      // and one is held, the other still counts as missing.
      held.erase(found);
    } else {
      missing.push_back(line);
    }
  }
  // Nothing missing is a success without a write, so the caller still journals the mark that the
  // cut had prevented.
  if (missing.empty()) return true;
  ++writes_;
  const std::optional<std::string> why = file_.append(missing);
  return !why || failedWith(*why);
}

void CampaignKeeper::finishOwed() {
  for (Written& w : written_) {
    // A battle withdrawn stands nowhere, whole or not.
    if (!w.entered && !w.withdrawn && appendMissing(w.entry.id, w.lines)) {
      journal(markFact("entered", w.entry.id));
      w.entered = true;
    }
    if (w.withdrawn && !w.withdrew && appendMissing(w.entry.id, {campaign::withdrawalLine(w.entry.id)})) {
      journal(markFact("withdrew", w.entry.id));
      w.withdrew = true;
    }
  }
}

void CampaignKeeper::ended(CampaignEntry entry) {
  entry.seed = hooks_.seed();
  standing_[hooks_.answersTaken()] = std::move(entry);
  settle();
}

void CampaignKeeper::takenBack(std::size_t standing) {
  // upper_bound spares a battle ended at exactly this count: with battles at 40 and 75 answers,
  // going back to 40 drops only the second.
  standing_.erase(standing_.upper_bound(standing), standing_.end());
  settle();
}

void CampaignKeeper::settle(bool evenReplaying) {
  if ((hooks_.replaying() && !evenReplaying) || trouble_) return;
  std::vector<std::size_t> matched;
  for (Written& w : written_) {
    if (w.withdrawn) continue;
    auto it = standing_.find(w.answers);
    const bool stands = it != standing_.end() && it->second.sameBattle(w.entry) &&
                        std::find(matched.begin(), matched.end(), w.answers) == matched.end();
    if (stands) {
      matched.push_back(w.answers);
    } else {
      withdraw(w);
    }
  }
  for (const auto& [answers, entry] : standing_)
    if (std::find(matched.begin(), matched.end(), answers) == matched.end()) write(answers, entry);
}

void CampaignKeeper::write(std::size_t answers, const CampaignEntry& entry) {
  Written w;
  w.entry = entry;
  w.entry.id = hooks_.uniqueStem() + '-' + std::to_string(++made_);
  w.entry.fought = hooks_.now();
  w.answers = answers;
  w.lines = campaign::entryLines(w.entry);
  journal(entryFact(answers, w.lines));
  // Noted before the append, so that a failed write still leaves the battle here, with entered
  // false.
  written_.push_back(w);
  ++writes_;
  const std::optional<std::string> why = file_.append(w.lines);
  if (why) {
    failedWith(*why);
    return;
  }
  journal(markFact("entered", w.entry.id));
  written_.back().entered = true;
}

void CampaignKeeper::withdraw(Written& w) {
  journal(markFact("withdraw", w.entry.id));
  w.withdrawn = true;
  ++writes_;
  const std::optional<std::string> why = file_.append({campaign::withdrawalLine(w.entry.id)});
  if (why) {
    failedWith(*why);
    return;
  }
  journal(markFact("withdrew", w.entry.id));
  w.withdrew = true;
}

}  // namespace tarnwick
