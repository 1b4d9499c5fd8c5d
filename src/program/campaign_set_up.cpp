/*
 * Settles which campaign file a run uses, ties the keeper and the recall to it, and prints the
 * listings. The choice comes from the journal's facts when they hold one, otherwise from the
 * options, and is then journaled so that a resume makes the same choice. Problems go to stderr,
 * which leaves stdout to the listing or export alone.
 */
#include "program/campaign_set_up.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <optional>

#include "campaign/campaign_folder.h"
#include "campaign/campaign_views.h"
#include "journal/journal_format.h"
#include "journal/journal_writer.h"
#include "replay/journaled_clock.h"
#include "replay/journaled_terminal.h"
#include "replay/undoable_terminal.h"

namespace tarnwick {

namespace {

constexpr const char* kFileFact = "file ";
constexpr const char* kNoFileFact = "none";

std::string localTime(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  // strftime gives 0 when the text does not fit, and the buffer's contents are then undefined, so
  // an empty string is returned instead.
  return std::strftime(text, sizeof text, format, &local) > 0 ? text : "";
}

std::optional<std::string> pathOf(const Options& options) {
  return campaignPath(options.campaign.value_or(kDefaultCampaign));
}

void tell(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

CampaignSetUp setUpCampaign(const Options& options, JournalWriter* journal, const std::vector<std::string>& facts,
                            int width, const UndoableTerminal& undoable, const JournaledTerminal& terminal,
                            const JournaledClock& clock) {
  // A resumed battle goes on into the campaign it began in.
  std::optional<std::string> path;
  bool named = false;
  for (const std::string& fact : facts) {
    // The 5 is the length of "file ": the fact "file /a/b" gives the path "/a/b". Change both
    // together.
    if (fact.rfind(kFileFact, 0) == 0) path = fact.substr(5);
    // "none" counts as a choice as well: a battle begun without a campaign resumes without one,
    // whatever the options say now.
    named = named || fact.rfind(kFileFact, 0) == 0 || fact == kNoFileFact;
  }
  if (!named) {
    if (!options.noCampaign) path = pathOf(options);
    // Having no path, by option or for want of a folder, is journaled too.
    if (journal != nullptr) journal->campaign(path ? kFileFact + *path : kNoFileFact);
  }
  CampaignSetUp set;
  if (!path) return set;
  CampaignKeeper::Hooks hooks;
  // The hooks keep references to the terminals and the clock, which must therefore outlive the
  // keeper.
  hooks.answersTaken = [&undoable] { return undoable.taken(); };
  hooks.replaying = [&terminal] { return terminal.replaying(); };
  hooks.now = [] { return localTime("%Y-%m-%d %H:%M"); };
  // Made once, so that every call of the hook gives the same stem; the process id keeps apart two
  // runs started in the same second.
  const std::string stem = localTime("%Y%m%d%H%M%S") + '-' + std::to_string(::getpid());
  hooks.uniqueStem = [stem] { return stem; };
  hooks.seed = [&clock] {
    const std::optional<TimeOfDay> t = clock.latest();
    return journal::timeText(t.value_or(TimeOfDay{}));
  };
  set.keeper = std::make_unique<CampaignKeeper>(CampaignFile(*path), journal, facts, std::move(hooks));
  set.keeper->finishOwed();
  set.recall = std::make_unique<ForceRecall>(CampaignFile(*path), journal, facts, width);
  // The recall gets a bare pointer to the keeper. Returning the set moves only the owning
  // pointers, so the keeper stays where it is.
  set.recall->keepWith(set.keeper.get());
  return set;
}

void reportCampaign(const CampaignSetUp& campaign) {
  if (campaign.recall)
    for (const std::string& problem : campaign.recall->problems()) tell("tarnwick: campaign " + problem);
  if (campaign.keeper && campaign.keeper->trouble()) {
    tell(*campaign.keeper->trouble());
    tell("tarnwick: the battle went on without its campaign; nothing already in the file was lost");
  }
}

int showCampaign(ParsedCommandLine::Action action, const Options& options) {
  const std::optional<std::string> path = pathOf(options);
  if (!path) {
    tell("tarnwick: no campaign folder: neither XDG_DATA_HOME nor HOME is an absolute path");
    return 1;
  }
  const CampaignBook book = CampaignFile(*path).read(action != ParsedCommandLine::Action::Forces);
  for (const std::string& problem : book.problems) tell("tarnwick: campaign " + problem);
  if (book.newer) {
    tell("tarnwick: campaign " + *path + ": is of a newer format (version " + std::to_string(book.version) +
         ") than this program reads");
    return 1;
  }
  std::string out;
  switch (action) {
    case ParsedCommandLine::Action::Forces: out = forcesTable(book, options.allForces); break;
    case ParsedCommandLine::Action::Battles: out = battlesTable(book); break;
    default: out = exportCampaign(book, options.exportFormat); break;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  // Text may still be in the buffer, so a flush that fails gives exit status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace tarnwick
