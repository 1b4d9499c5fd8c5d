// Keeps the campaign of a run: every battle that ends goes into the file
// exactly once, whatever cuts the run and however often it is resumed, and
// a battle whose ending answer is taken back is withdrawn by a later line.
//
// What was written is proven by the journal, as the record's delivery is:
// each battle's lines are journaled (`entry`) before the first is written
// and marked (`entered`) after the last; a withdrawal is journaled
// (`withdraw`) before its line and marked (`withdrew`) after. Between the
// two the file is its own witness: a resume finds which of the battle's
// lines it holds, by the battle's id, and writes only the others.
//
// The battles that stand are those the build of the program under way has
// ended, each at the count of answers that ended it. A journal's replay
// only notes them; the file is brought to match once the replay is over,
// so an undo and a redo within the replay write nothing again.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "campaign/campaign_entry.h"
#include "campaign/campaign_file.h"

namespace tarnwick {

class JournalWriter;

class CampaignKeeper {
 public:
  struct Hooks {
    std::function<std::size_t()> answersTaken;  // in this build of the program
    std::function<bool()> replaying;            // the journal's keys are replayed
    std::function<std::string()> now;           // "YYYY-MM-DD HH:MM", local time
    std::function<std::string()> uniqueStem;    // unique to this run, for the battles' ids
    std::function<std::string()> seed;          // the battle's seed, "HH:MM:SS.hh"
  };
  // `facts` are those the journal being resumed holds (JournalWriter::campaign).
  CampaignKeeper(CampaignFile file, JournalWriter* journal, std::vector<std::string> facts, Hooks hooks);

  // A resume: finishes the lines a cut left owed.
  void finishOwed();
  // A battle ended, at the answers taken so far. Its id, time and seed are the keeper's.
  void ended(CampaignEntry entry);
  // Answers were taken back: `standing` stand.
  void takenBack(std::size_t standing);
  // Brings the file to the battles that stand, when not replaying (or
  // even then: before the recall reads the file).
  void settle(bool evenReplaying = false);

  const CampaignFile& file() const { return file_; }
  // How often it has written to the file (or tried to).
  std::size_t writes() const { return writes_; }
  // Why the campaign could not be kept, once, for stderr at the end; empty
  // when it could.
  const std::optional<std::string>& trouble() const { return trouble_; }

  // The facts as the journal holds them.
  static std::string entryFact(std::size_t answers, const std::vector<std::string>& lines);
  static std::string markFact(const char* kind, const std::string& id);

 private:
  struct Written {
    CampaignEntry entry;
    std::vector<std::string> lines;
    std::size_t answers = 0;
    bool entered = false;
    bool withdrawn = false;
    bool withdrew = false;
  };
  void journal(const std::string& fact);
  void write(std::size_t answers, const CampaignEntry& entry);
  void withdraw(Written& w);
  // Appends those of `lines` the file does not hold yet.
  bool appendMissing(const std::string& id, const std::vector<std::string>& lines);
  bool failedWith(const std::string& why);

  CampaignFile file_;
  JournalWriter* journal_;
  Hooks hooks_;
  std::vector<Written> written_;
  std::map<std::size_t, CampaignEntry> standing_;  // by the answers that ended them
  std::size_t made_ = 0;                           // ids made in this run
  std::size_t writes_ = 0;
  std::optional<std::string> trouble_;
};

}  // namespace tarnwick
