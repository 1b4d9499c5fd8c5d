// The recall of the campaign's forces at a side's name: Up and Down step
// through the forces still standing, the latest fought first. The campaign
// is read while an entry first waits for a key, and only used at its first
// Up. Every answer the recall gives is journaled, and a resume or an undo
// takes it from the journal, never from the file as it may be now.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "campaign/campaign_book.h"
#include "campaign/campaign_file.h"
#include "terminal/entry_recall.h"

namespace tarnwick {

class CampaignKeeper;
class JournalWriter;

class ForceRecall : public EntryRecall {
 public:
  // `facts` are the journal's recall facts (those of JournalWriter::campaign
  // that begin "recall "), in order; the note is cut to fit `width` columns.
  ForceRecall(CampaignFile file, JournalWriter* journal, std::vector<std::string> facts, int width);

  // Each entry reads the campaign afresh at its first Up, with the battles
  // of this run in it. The reading is done ahead, while the first entry
  // waits for a key and again in one begun after the keeper has written to
  // the campaign, so that an Up finds it done; nothing is read before the
  // first name. It is done in the one thread, between keys: a thread of its
  // own would cost a twentieth of the program's resident memory.
  void begin() override;
  bool prepares() const override { return readDue_; }
  void prepare() override;
  // The keeper whose battles go in before the file is read.
  void keepWith(CampaignKeeper* keeper) { keeper_ = keeper; }
  // A watch of the battle: every answer comes from the journal's recall
  // facts, the n-th as `next(n)` gives it (waiting for it to be journaled;
  // none when the battle recalls nothing), and the campaign file is never
  // read.
  using FollowedFacts = std::function<std::optional<std::string>(std::size_t)>;
  void followFacts(FollowedFacts next) { followed_ = std::move(next); }
  std::optional<Recalled> at(std::size_t index) override;

  // The force the entry took: the one last shown, when `name` is its name.
  std::optional<CampaignForce> chosen(const std::string& name) const;

  // The entries begun so far, and back to that many (undo). An entry asked
  // again after an undo shows what it showed before, at each step.
  std::size_t position() const { return entry_; }
  void rewindTo(std::size_t position) { entry_ = position; }

  // The lines of the campaign that did not read, when it was read.
  const std::vector<std::string>& problems() const { return problems_; }

  static bool isFact(const std::string& fact) { return fact.rfind("recall ", 0) == 0; }
  // The line under the entry, e.g. "66 of 100 left; cavalry, close,
  // shielded, mail; last fought 3 Jan against Southmen".
  static std::string noteOf(const CampaignForce& force);

 private:
  // Every answer is one fact: the entry, the step and the force (if any).
  using Step = std::pair<std::size_t, std::size_t>;
  static std::string factOf(Step step, const std::optional<CampaignForce>& force);
  static bool read(const std::string& fact, Step& step, std::optional<CampaignForce>& force);

  CampaignFile file_;
  JournalWriter* journal_;
  int width_;
  std::map<Step, std::optional<CampaignForce>> answers_;  // every answer so far, journaled or replayed
  std::size_t entry_ = 0;
  std::size_t writes() const;

  CampaignKeeper* keeper_ = nullptr;
  FollowedFacts followed_;
  std::size_t factsFollowed_ = 0;
  // The campaign as last read: its standing forces and its problems.
  struct Reading {
    std::vector<CampaignForce> standing;
    std::vector<std::string> problems;
  };
  static std::shared_ptr<const Reading> readingOf(const CampaignFile& file);
  std::shared_ptr<const Reading> book_;
  std::shared_ptr<const Reading> standing_;  // of the entry, at its first live Up
  std::size_t bookAt_ = 0;                   // the keeper's writes then
  bool readDue_ = false;                     // a reading ahead wanted, not yet done
  std::optional<CampaignForce> shown_;
  std::vector<std::string> problems_;
};

}  // namespace tarnwick
