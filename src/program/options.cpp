/*
 * Turns argv into a ParsedCommandLine: the action main is to take, the options that go with it
 * and, for help, version or a mistake, the text to print. A getopt_long loop first records the
 * options and refuses malformed values; combinations are checked once everything has been read, so
 * the order of the options does not matter there; the action is chosen last. The first problem
 * found ends the parse through usageError. Nothing is printed here and the program is not ended:
 * main does both from the result.
 */
#include "program/options.h"

#include <getopt.h>

#include <string>

#include "campaign/campaign_folder.h"
#include "program/version.h"

namespace tarnwick {

namespace {

// main writes this to stdout as it stands. Nothing ties it to kLong, so an option added, renamed
// or dropped there has to be changed here by hand.
constexpr const char* kUsage =
    "Usage: tarnwick [OPTION]...\n"
    "An interactive battle calculator for the referee of a fantasy campaign.\n"
    "\n"
    "  --printer PATH          write the printed record to PATH, a file (created\n"
    "                          if missing, appended to) or a character device;\n"
    "                          default tarnwick-record.txt\n"
    "  --printer-command CMD   feed the printed record to CMD, run by /bin/sh\n"
    "  --time HH:MM:SS[.hh]    seed every battle from this time of day instead\n"
    "                          of the clock, so a battle can be replayed\n"
    "  --resume[=FILE], --resume FILE\n"
    "                          go on with the most recent battle that was cut off\n"
    "                          (or the one journaled in FILE), exactly where it\n"
    "                          stopped\n"
    "  --journal-dir DIR       keep the journal in DIR instead of\n"
    "                          $XDG_STATE_HOME/tarnwick (~/.local/state/tarnwick)\n"
    "  --no-journal            keep no journal: this run cannot be resumed\n"
    "  --list                  list the unfinished battles, most recent first,\n"
    "                          and exit\n"
    "  --campaign NAME         keep the battles in campaign NAME instead of the\n"
    "                          default one, in $XDG_DATA_HOME/tarnwick\n"
    "                          (~/.local/share/tarnwick)\n"
    "  --no-campaign           keep no campaign for this run\n"
    "  --forces                list the campaign's forces still standing (with\n"
    "                          --all, the fallen too) and exit\n"
    "  --battles               list the campaign's battles and exit\n"
    "  --export FORMAT         write every exchange of the campaign to standard\n"
    "                          output as csv, json (JSON Lines) or md (a\n"
    "                          Markdown table), and exit\n"
    "  --tab                   with --list: one line a battle, its fields\n"
    "                          separated by tabs, for scripts\n"
    "  --list --finished       list the finished battles kept, and exit\n"
    "  --watch [JOURNAL]       watch the battle being fought (or the one in\n"
    "                          JOURNAL), read-only; a finished one is shown\n"
    "                          again screen by screen\n"
    "  -h, --help              show this help and exit\n"
    "  -V, --version           show the version and exit\n"
    "\n"
    "Nothing is written to the printer unless a printed record is asked for.\n"
    "At a side's name, Up and Down recall the campaign's forces.\n";

constexpr const char* kVersionNotice =
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Counting starts past every char value, so these codes cannot meet 'h', 'V' or the ':' and '?'
// that getopt_long returns for errors. The error branch of parseCommandLine leans on the same
// boundary: an optopt below 256 is taken for a short option's letter.
enum LongOnly {
  kPrinter = 256,
  kPrinterCommand,
  kTime,
  kResume,
  kJournalDir,
  kNoJournal,
  kList,
  kCampaign,
  kNoCampaign,
  kForces,
  kAll,
  kBattles,
  kExport,
  kTab
};
// The watch's options, numbered apart from the others.
enum WatchOptions { kFinished = 512, kWatch };

// Builds a fresh result, so whatever options were read before the mistake are dropped. main prints
// the text on stderr and exits with kUsageExitStatus.
ParsedCommandLine usageError(const std::string& problem) {
  ParsedCommandLine r;
  r.action = ParsedCommandLine::Action::Usage;
  r.text = "tarnwick: " + problem + "\nTry 'tarnwick --help' for more information.\n";
  return r;
}

// --finished goes with --list alone; --watch runs no battle and takes only --journal-dir.
std::string watchOptionsClash(const Options& o, bool list, bool finished, bool watch, bool pathGiven) {
  // Tested before the watch itself, so '--watch --finished' is answered with this message.
  if (finished && !list) return "option '--finished' goes with '--list'";
  if (!watch) return "";
  // The first clash in this order is the one named, and the rest go unmentioned: '--watch --time
  // 10:00:00 --resume' names '--resume'. pathGiven comes as an argument because printerGiven in
  // Options does not tell '--printer' from '--printer-command'.
  const char* other = list               ? "--list"
                      : o.resume         ? "--resume"
                      : o.noJournal      ? "--no-journal"
                      : o.fixedTime      ? "--time"
                      : pathGiven        ? "--printer"
                      : o.printerCommand ? "--printer-command"
                      : o.campaign       ? "--campaign"
                      : o.noCampaign     ? "--no-campaign"
                                         : nullptr;
  return other != nullptr ? std::string("options '--watch' and '") + other + "' cannot be used together" : "";
}

}  // namespace

ParsedCommandLine parseCommandLine(int argc, char* const argv[]) {
  // With a null flag, getopt_long returns the last field of the row, which the switch below
  // selects on. It also accepts a shortened name that fits one option, such as '--camp' for
  // '--campaign'. The row with the null name must stay last: it ends both getopt's search and the
  // loop that counts matches for an ambiguous name.
  static const option kLong[] = {
      {"printer", required_argument, nullptr, kPrinter},
      {"printer-command", required_argument, nullptr, kPrinterCommand},
      {"time", required_argument, nullptr, kTime},
      {"resume", optional_argument, nullptr, kResume},
      {"journal-dir", required_argument, nullptr, kJournalDir},
      {"no-journal", no_argument, nullptr, kNoJournal},
      {"list", no_argument, nullptr, kList},
      {"campaign", required_argument, nullptr, kCampaign},
      {"no-campaign", no_argument, nullptr, kNoCampaign},
      {"forces", no_argument, nullptr, kForces},
      {"all", no_argument, nullptr, kAll},
      {"battles", no_argument, nullptr, kBattles},
      {"export", required_argument, nullptr, kExport},
      {"tab", no_argument, nullptr, kTab},
      {"finished", no_argument, nullptr, kFinished},
      {"watch", optional_argument, nullptr, kWatch},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  ParsedCommandLine r;
  // Kept beside the options because the clash messages must name '--printer' itself, and because
  // printerGiven is worked out from it after the loop.
  bool pathGiven = false;
  // Only noted while reading and acted on after the loop, so '--tab --list' means the same as
  // '--list --tab'.
  bool help = false, version = false, list = false;
  std::optional<ParsedCommandLine::Action> look;  // --forces, --battles or --export
  bool finished = false, watch = false;
  // getopt keeps its place in globals; start afresh on every call. The
  // leading ':' lets us word the messages, and '+' stops at the first
  // operand rather than reordering argv.
  optind = 0;
  // Keeps getopt's own messages off stderr; the wording comes from usageError and main prints it.
  opterr = 0;
  for (;;) {
    int longIndex = -1;
    int c = getopt_long(argc, argv, "+:hV", kLong, &longIndex);
    if (c == -1) break;
    switch (c) {
      case kPrinter:
        // required_argument means optarg is not null here, but '--printer=' still gives an empty
        // one.
        if (*optarg == '\0') return usageError("option '--printer' needs a non-empty path");
        r.options.printerPath = optarg;
        pathGiven = true;
        break;
      case kPrinterCommand:
        if (*optarg == '\0') return usageError("option '--printer-command' needs a non-empty command");
        r.options.printerCommand = optarg;
        break;
      case kTime: {
        std::optional<TimeOfDay> t = parseTimeOfDay(optarg);
        if (!t)
          return usageError(std::string("invalid time of day '") + optarg + "' (expected HH:MM:SS or HH:MM:SS.hh)");
        r.options.fixedTime = t;
        break;
      }
      case kResume:
        r.options.resume = true;
        // "--resume FILE" as well as "--resume=FILE": a next word that is no
        // option is the file.
        if (optarg == nullptr && optind < argc && argv[optind][0] != '-') optarg = argv[optind++];
        // Still null here means a bare '--resume', which leaves resumeFile unset and so asks for
        // the most recent battle. In 'tarnwick --resume a --no-campaign', optind is 2 after the
        // option; taking argv[2] moves it to 3, so reading goes on at '--no-campaign'. Without
        // that step '+' would stop the loop at the file. A file whose name starts with '-' has to
        // be given with '='.
        if (optarg != nullptr) {
          if (*optarg == '\0') return usageError("option '--resume' needs a non-empty file name");
          r.options.resumeFile = optarg;
        }
        break;
      case kJournalDir:
        if (*optarg == '\0') return usageError("option '--journal-dir' needs a non-empty folder");
        r.options.journalDir = optarg;
        break;
      case kNoJournal: r.options.noJournal = true; break;
      case kList: list = true; break;
      case kCampaign:
        if (!isCampaignName(optarg))
          return usageError(std::string("invalid campaign name '") + optarg +
                            "' (a file name: no '/', not starting with '.')");
        r.options.campaign = optarg;
        break;
      case kNoCampaign: r.options.noCampaign = true; break;
      case kAll: r.options.allForces = true; break;
      case kForces:
      case kBattles:
      case kExport: {
        using A = ParsedCommandLine::Action;
        const A action = c == kForces ? A::Forces : c == kBattles ? A::Battles : A::Export;
        // Giving the same listing twice is accepted; two different ones are not. After '--export
        // csv --export md' the later format stands.
        if (look && *look != action)
          return usageError("only one of '--forces', '--battles' and '--export' can be given");
        look = action;
        // --forces and --battles take no argument, so optarg is null for them and must not reach
        // the string below.
        if (c != kExport) break;
        const std::string format = optarg;
        // The match is exact, capitals included: 'CSV' is refused.
        if (format == "csv") {
          r.options.exportFormat = ExportFormat::Csv;
        } else if (format == "json") {
          r.options.exportFormat = ExportFormat::JsonLines;
        } else if (format == "md") {
          r.options.exportFormat = ExportFormat::Markdown;
        } else {
          return usageError("invalid export format '" + format + "' (expected csv, json or md)");
        }
        break;
      }
      case kTab: r.tabs = true; break;
      case kFinished: finished = true; break;
      case kWatch:
        watch = true;
        // "--watch JOURNAL" as well as "--watch=JOURNAL", as for --resume.
        if (optarg == nullptr && optind < argc && argv[optind][0] != '-') optarg = argv[optind++];
        // A bare '--watch' leaves watchFile unset for now; a single word left over after the loop
        // may still fill it.
        if (optarg != nullptr) {
          if (*optarg == '\0') return usageError("option '--watch' needs a non-empty file name");
          r.options.watchFile = optarg;
        }
        break;
      case 'h': help = true; break;
      case 'V': version = true; break;
      // The leading ':' in the option string makes a missing argument arrive as ':' instead of
      // '?'. The option is then the word just read: for 'tarnwick --printer', optind is 2 and
      // argv[1] is named.
      case ':': return usageError(std::string("option '") + argv[optind - 1] + "' requires an argument");
      default: {
        // optopt is 0 for an unknown or ambiguous long option; the text is then in argv.
        if (optopt != 0 && optopt < 256)
          return usageError(std::string("invalid option -- '") + static_cast<char>(optopt) + "'");
        // The whole word is kept for the message, while only the part before '=' is compared with
        // the names: '--foo=1' is looked up as '--foo' and reported in full.
        std::string given = argv[optind - 1];
        std::string name = given.substr(0, given.find('='));
        // Counts the long options the name could be short for. '--no' begins both '--no-journal'
        // and '--no-campaign', so it is ambiguous; '--foo' begins none and is unrecognized. One
        // match can also end up here: '--list=x' gives an argument to an option that takes none,
        // and is reported as unrecognized. The size test keeps a bare '--' from matching every
        // name.
        int matches = 0;
        for (const option* o = kLong; o->name != nullptr; ++o)
          if (name.size() > 2 && std::string("--").append(o->name).rfind(name, 0) == 0) ++matches;
        if (matches > 1) return usageError("option '" + name + "' is ambiguous");
        return usageError("unrecognized option '" + given + "'");
      }
    }
  }
  // The watch's journal may also come last, after the other options.
  if (watch && !r.options.watchFile && optind + 1 == argc) r.options.watchFile = argv[optind++];
  // The watch has taken a word only if exactly one was left, so with two left over the first is
  // reported here. As '+' stops at the first operand, options after it have not been read either:
  // 'tarnwick foo --list' complains of 'foo'.
  if (optind < argc) return usageError(std::string("unexpected argument '") + argv[optind] + "'");
  if (pathGiven && r.options.printerCommand)
    return usageError("options '--printer' and '--printer-command' cannot be used together");
  // A resume depends on this: when set, the record moves to the new destination from where the
  // last one stopped; otherwise it goes on to the destination the journal names.
  r.options.printerGiven = pathGiven || r.options.printerCommand.has_value();
  // A resumed battle takes its times and its journal from the journal.
  if (r.options.resume && r.options.fixedTime)
    return usageError("options '--resume' and '--time' cannot be used together");
  if (r.options.resume && r.options.noJournal)
    return usageError("options '--resume' and '--no-journal' cannot be used together");
  if (r.options.noJournal && r.options.journalDir)
    return usageError("options '--no-journal' and '--journal-dir' cannot be used together");
  // --list reads the journal folder and runs no battle: only --journal-dir goes with it.
  if (list) {
    // Tested in this order, so only the first clash is named, even when there are several.
    const char* other = r.options.resume           ? "--resume"
                        : r.options.noJournal      ? "--no-journal"
                        : r.options.fixedTime      ? "--time"
                        : pathGiven                ? "--printer"
                        : r.options.printerCommand ? "--printer-command"
                                                   : nullptr;
    if (other != nullptr)
      return usageError(std::string("options '--list' and '") + other + "' cannot be used together");
  }
  if (r.options.noCampaign && (r.options.campaign || look)) {
    using A = ParsedCommandLine::Action;
    // Once '--campaign' is ruled out, the condition above guarantees that look holds a value, so
    // it can be dereferenced.
    const char* other = r.options.campaign    ? "--campaign"
                        : *look == A::Forces  ? "--forces"
                        : *look == A::Battles ? "--battles"
                                              : "--export";
    return usageError(std::string("options '--no-campaign' and '") + other + "' cannot be used together");
  }
  // An empty look also differs from Forces, so '--all' by itself is refused too.
  if (r.options.allForces && look != ParsedCommandLine::Action::Forces)
    return usageError("option '--all' goes only with '--forces'");
  if (look && (list || r.options.resume || watch))
    return usageError(std::string("a campaign listing and '") +
                      (list    ? "--list"
                       : watch ? "--watch"
                               : "--resume") +
                      "' cannot be used together");
  // '--list --finished --tab' passes, and the flag changes nothing there: main does not hand it to
  // that list, whose fields are separated by tabs anyway.
  if (r.tabs && !list) return usageError("option '--tab' goes only with '--list'");
  if (std::string why = watchOptionsClash(r.options, list, finished, watch, pathGiven); !why.empty())
    return usageError(why);
  // Help comes before version, and both before anything else asked for. The checks above have
  // already run, though, so '--help --tab' is still a usage error. A list, a campaign listing and
  // a watch exclude one another by now, so their order here does not matter. With none of them the
  // action stays as r was made with it.
  if (help) {
    r.action = ParsedCommandLine::Action::Help;
    r.text = kUsage;
  } else if (version) {
    r.action = ParsedCommandLine::Action::Version;
    r.text = std::string("tarnwick ") + kVersion + "\n" + kVersionNotice;
  } else if (list) {
    r.action = finished ? ParsedCommandLine::Action::ListFinished : ParsedCommandLine::Action::List;
  } else if (look) {
    r.action = *look;
  } else if (watch) {
    r.action = ParsedCommandLine::Action::Watch;
  }
  return r;
}

}  // namespace tarnwick
