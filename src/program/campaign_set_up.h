// The run's campaign: the file every battle that ends goes into, and the
// recall of its forces at set-up; and the campaign's listings and exports.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "campaign/campaign_keeper.h"
#include "campaign/force_recall.h"
#include "program/options.h"

namespace tarnwick {

class JournaledClock;
class JournaledTerminal;
class JournalWriter;
class UndoableTerminal;

struct CampaignSetUp {
  std::unique_ptr<CampaignKeeper> keeper;  // none with --no-campaign
  std::unique_ptr<ForceRecall> recall;
};

// The campaign the journal names on a resume (`facts`: the journal's), else
// the one the options name; journaled on a new run. A resume first finishes
// what a cut left owed.
CampaignSetUp setUpCampaign(const Options& options, JournalWriter* journal, const std::vector<std::string>& facts,
                            int width, const UndoableTerminal& undoable, const JournaledTerminal& terminal,
                            const JournaledClock& clock);

// Says on stderr, once, why the campaign could not be kept.
void reportCampaign(const CampaignSetUp& campaign);

// --forces, --battles and --export: the exit status.
int showCampaign(ParsedCommandLine::Action action, const Options& options);

}  // namespace tarnwick
