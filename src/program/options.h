// The command line: where the printed record goes, an optional fixed time
// of day for the seeding, and the journal (where, whether, and what to
// resume).
#pragma once

#include <optional>
#include <string>

#include "campaign/campaign_views.h"
#include "system/clock.h"

namespace tarnwick {

struct Options {
  static constexpr const char* kDefaultPrinterPath = "tarnwick-record.txt";

  // Exactly one of the two destinations is used: the command when given,
  // otherwise the path.
  std::string printerPath = kDefaultPrinterPath;
  std::optional<std::string> printerCommand;
  // Whether --printer or --printer-command was given (on a resume, a new
  // destination for the record).
  bool printerGiven = false;
  std::optional<TimeOfDay> fixedTime;

  std::optional<std::string> journalDir;
  bool noJournal = false;
  bool resume = false;
  std::optional<std::string> resumeFile;  // --resume FILE; otherwise the most recent

  std::optional<std::string> campaign;  // --campaign NAME; otherwise the default one
  bool noCampaign = false;
  bool allForces = false;  // --all: the fallen forces too
  ExportFormat exportFormat = ExportFormat::Csv;
  // --watch [FILE]: FILE's battle; otherwise the one being fought.
  std::optional<std::string> watchFile;
};

// What the command line asks for (List: the unfinished battles of the
// journal folder the options name). On Help and Version `text` is for stdout;
// on Usage it is the whole message for stderr.
struct ParsedCommandLine {
  enum class Action { Run, List, Help, Version, Usage, Forces, Battles, Export, Watch, ListFinished };
  Action action = Action::Run;
  Options options;
  bool tabs = false;  // --list --tab: a line a battle, for scripts
  std::string text;
};

ParsedCommandLine parseCommandLine(int argc, char* const argv[]);

// Exit status for a usage error, as GNU programs do.
inline constexpr int kUsageExitStatus = 2;

}  // namespace tarnwick
