// The recall of the campaign's forces at a side's name: Up and Down step
// through the forces still standing, the latest fought first. The campaign
// is read at an entry's first Up, not before. Every answer the recall
// gives is journaled, and a resume or an undo takes it from the journal,
// never from the file as it may be now.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "campaign/campaign_book.h"
#include "campaign/campaign_file.h"
#include "terminal/entry_recall.h"

namespace tarnwick {

class JournalWriter;

class ForceRecall : public EntryRecall {
 public:
  // `facts` are the journal's recall facts (those of JournalWriter::campaign
  // that begin "recall "), in order; the note is cut to fit `width` columns.
  ForceRecall(CampaignFile file, JournalWriter* journal, std::vector<std::string> facts, int width);

  // Each entry reads the campaign afresh at its first Up, with the battles
  // of this run in it.
  void begin() override {
    shown_.reset();
    standing_.reset();
  }
  // Called before the file is read: the battles ended so far go in first.
  void beforeReading(std::function<void()> hook) { beforeReading_ = std::move(hook); }
  std::optional<Recalled> at(std::size_t index) override;

  // The force the entry took: the one last shown, when `name` is its name.
  std::optional<CampaignForce> chosen(const std::string& name) const;

  // The answers taken so far, and back to that many (undo).
  std::size_t position() const { return next_; }
  void rewindTo(std::size_t position) { next_ = position; }

  // The lines of the campaign that did not read, when it was read.
  const std::vector<std::string>& problems() const { return problems_; }

  static bool isFact(const std::string& fact) { return fact.rfind("recall ", 0) == 0; }
  // The line under the entry, e.g. "66 of 100 left; cavalry, close,
  // shielded, mail; last fought 3 Jan against Southmen".
  static std::string noteOf(const CampaignForce& force);

 private:
  static std::string factOf(const std::optional<CampaignForce>& force);
  static std::optional<CampaignForce> forceOf(const std::string& fact);

  CampaignFile file_;
  JournalWriter* journal_;
  int width_;
  std::vector<std::optional<CampaignForce>> answers_;  // every answer so far, journaled or replayed
  std::size_t next_ = 0;
  std::optional<std::vector<CampaignForce>> standing_;  // read at the entry's first live Up
  std::function<void()> beforeReading_;
  std::optional<CampaignForce> shown_;
  std::vector<std::string> problems_;
};

}  // namespace tarnwick
