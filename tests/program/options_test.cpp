/*
 * Feeds argument lists held in memory to the command-line parser and checks what it takes, what it
 * refuses and how it words the refusal. Every case goes through parse(), which builds an argv and
 * hands back the parser's result. Most tests are tables: a row holds the arguments and the
 * expected fields, and a parameterised test or a loop compares them with the result. The action is
 * compared first, because it tells whether the options or the message text matter. Cases share no
 * state, so rows can be added or reordered freely.
 */
#include "program/options.h"

#include "program/version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

using Action = ParsedCommandLine::Action;

// Works on its own copy of the strings, because argv needs writable characters. The program name
// goes in before the pointers are taken, as inserting may move the strings and leave earlier
// pointers dangling. The closing null is not counted: parse({"--list"}) passes a count of 2 with
// "tarnwick", "--list" and null. The strings die on return, so the result must hold copies of what
// it keeps.
ParsedCommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "tarnwick");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return parseCommandLine(static_cast<int>(args.size()), argv.data());
}

// The arguments as they would be typed, an argument with a blank in quotes.
void printArgs(const std::vector<std::string>& args, std::ostream* os) {
  if (args.empty()) *os << "(no options)";
  const char* separator = "";
  for (const std::string& a : args) {
    *os << separator;
    // The quotes keep one argument apart from two: {"--printer-command", "lpr -P hall"} prints as
    // --printer-command 'lpr -P hall'.
    if (a.find(' ') != std::string::npos)
      *os << '\'' << a << '\'';
    else
      *os << a;
    // Set after the first argument, so the output has no leading blank.
    separator = " ";
  }
}

// The baseline for the tables below: an option that is not given leaves the default path in place
// and the optional values empty.
TEST(OptionsTest, NoArgumentsRunWithTheDefaults) {
  ParsedCommandLine r = parse({});
  ASSERT_EQ(r.action, Action::Run);
  EXPECT_EQ(r.options.printerPath, "tarnwick-record.txt");
  EXPECT_FALSE(r.options.printerCommand.has_value());
  EXPECT_FALSE(r.options.fixedTime.has_value());
}

// Expected result of a command line that starts a battle. Of a fixed time, the seconds and
// hundredths are compared, so "12:34:56" is entered as 56. An empty fixedSeconds means that no
// time may be set, and fixedHundredths is then ignored.
struct RunCase {
  std::vector<std::string> args;
  std::string path;
  std::optional<std::string> command;
  std::optional<int> fixedSeconds;  // of the fixed time of day, if any
  int fixedHundredths = 0;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as RunCase; otherwise a failing case would be shown as raw bytes.
void PrintTo(const RunCase& c, std::ostream* os) { printArgs(c.args, os); }

class OptionsRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(OptionsRunTest, ValuesAreTaken) {
  const RunCase& c = GetParam();
  ParsedCommandLine r = parse(c.args);
  ASSERT_EQ(r.action, Action::Run) << r.text;
  EXPECT_EQ(r.options.printerPath, c.path);
  EXPECT_EQ(r.options.printerCommand, c.command);
  // Both sides must agree on whether there is a time before either is dereferenced; the assertion
  // ends the test if they differ.
  ASSERT_EQ(r.options.fixedTime.has_value(), c.fixedSeconds.has_value());
  if (c.fixedSeconds) {
    EXPECT_EQ(r.options.fixedTime->seconds, *c.fixedSeconds);
    EXPECT_EQ(r.options.fixedTime->hundredths, c.fixedHundredths);
  }
}

// Values are tried both as the next argument and after an equals sign. A command leaves the path
// at its default, and "23:59:59.50" yields 59 seconds and 50 hundredths.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionsRunTest,
    ::testing::Values(RunCase{{"--printer", "/tmp/rec.txt"}, "/tmp/rec.txt", std::nullopt, std::nullopt},
                      RunCase{{"--printer=/dev/usb/lp0"}, "/dev/usb/lp0", std::nullopt, std::nullopt},
                      RunCase{{"--printer-command", "lpr -P hall"}, "tarnwick-record.txt", "lpr -P hall", std::nullopt},
                      RunCase{{"--time", "12:34:56"}, "tarnwick-record.txt", std::nullopt, 56},
                      RunCase{{"--time=23:59:59.50"}, "tarnwick-record.txt", std::nullopt, 59, 50},
                      RunCase{{"--time", "01:02:03", "--printer", "x"}, "x", std::nullopt, 3},
                      // The last of a repeated option counts.
                      RunCase{{"--printer", "a", "--printer", "b"}, "b", std::nullopt, std::nullopt}));

struct InfoCase {
  std::vector<std::string> args;
  Action action;
};

void PrintTo(const InfoCase& c, std::ostream* os) { printArgs(c.args, os); }

class OptionsInfoTest : public ::testing::TestWithParam<InfoCase> {};

// Help must name each listed option with its argument form, so a change to that wording has to be
// made here too. Any other action that gets past the assertion is treated as Version.
TEST_P(OptionsInfoTest, HelpAndVersion) {
  ParsedCommandLine r = parse(GetParam().args);
  ASSERT_EQ(r.action, GetParam().action) << r.text;
  if (r.action == Action::Help) {
    for (const char* option : {"--printer PATH", "--printer-command CMD", "--time", "--resume[=FILE]", "--resume FILE",
                               "--journal-dir DIR", "--no-journal", "--list", "--tab", "--help", "--version"})
      EXPECT_NE(r.text.find(option), std::string::npos) << option;
  } else {
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins with the name, the version and a line break.
    EXPECT_EQ(r.text.rfind(std::string("tarnwick ") + kVersion + "\n", 0), 0u) << r.text;
  }
}

// Asking for the version and then for help comes out as Help.
INSTANTIATE_TEST_SUITE_P(Options, OptionsInfoTest,
                         ::testing::Values(InfoCase{{"-h"}, Action::Help}, InfoCase{{"--help"}, Action::Help},
                                           InfoCase{{"-V"}, Action::Version}, InfoCase{{"--version"}, Action::Version},
                                           InfoCase{{"--version", "--help"}, Action::Help}));

// A command line that must be refused. The text in mentions is searched for anywhere in the
// message, so it may be a bare option, a bad value or a whole phrase.
struct UsageCase {
  std::vector<std::string> args;
  std::string mentions;  // what the message must name
};

void PrintTo(const UsageCase& c, std::ostream* os) { printArgs(c.args, os); }

class OptionsUsageTest : public ::testing::TestWithParam<UsageCase> {};

// Checks the frame of the message, which is the program's name in front and the hint at the end,
// and then that the complaint names the culprit.
TEST_P(OptionsUsageTest, RefusedInGnuStyle) {
  ParsedCommandLine r = parse(GetParam().args);
  ASSERT_EQ(r.action, Action::Usage);
  EXPECT_EQ(r.text.rfind("tarnwick: ", 0), 0u) << r.text;
  const std::string tail = "\nTry 'tarnwick --help' for more information.\n";
  // Guards the subtraction below: with a text shorter than the tail, the unsigned difference would
  // wrap round and substr would throw.
  ASSERT_GE(r.text.size(), tail.size());
  EXPECT_EQ(r.text.substr(r.text.size() - tail.size()), tail);
  // The tail brings two line breaks of its own, so the count of two below leaves none for the
  // complaint.
  EXPECT_NE(r.text.find(GetParam().mentions), std::string::npos) << r.text;
  // One line of complaint, then the hint.
  EXPECT_EQ(std::count(r.text.begin(), r.text.end(), '\n'), 2) << r.text;
}

// Conflicting options are refused in whichever order they come, and some pairs are named in a
// fixed order: "--time 12:00:00 --list" is still reported as '--list' and '--time'. An
// abbreviation that fits several options is ambiguous, as "--t" fits --time and --tab. Asking for
// help does not excuse an unknown option after it.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionsUsageTest,
    ::testing::Values(UsageCase{{"--bogus"}, "--bogus"}, UsageCase{{"-x"}, "x"}, UsageCase{{"--printer"}, "--printer"},
                      UsageCase{{"--printer="}, "--printer"}, UsageCase{{"--printer-command"}, "--printer-command"},
                      UsageCase{{"--time"}, "--time"}, UsageCase{{"--time", "25:00:00"}, "25:00:00"},
                      UsageCase{{"--time", "noon"}, "noon"}, UsageCase{{"battle.txt"}, "battle.txt"},
                      UsageCase{{"--printer", "a", "--printer-command", "lpr"}, "--printer-command"},
                      UsageCase{{"--printer-command", "lpr", "--printer", "a"}, "--printer"},
                      UsageCase{{"--print=x"}, "ambiguous"}, UsageCase{{"--help", "--bogus"}, "--bogus"},
                      UsageCase{{"--resume", "--time", "12:00:00"}, "--time"},
                      UsageCase{{"--resume", "--no-journal"}, "--no-journal"}, UsageCase{{"--resume="}, "--resume"},
                      UsageCase{{"--journal-dir"}, "--journal-dir"}, UsageCase{{"--journal-dir="}, "--journal-dir"},
                      UsageCase{{"--resume", "a", "b"}, "'b'"},
                      UsageCase{{"--no-journal", "--journal-dir", "/tmp/j"}, "'--no-journal' and '--journal-dir'"},
                      UsageCase{{"--journal-dir=/tmp/j", "--no-journal"}, "'--no-journal' and '--journal-dir'"},
                      UsageCase{{"--list", "--resume"}, "'--list' and '--resume'"},
                      UsageCase{{"--list", "--no-journal"}, "'--list' and '--no-journal'"},
                      UsageCase{{"--time", "12:00:00", "--list"}, "'--list' and '--time'"},
                      UsageCase{{"--list", "--printer", "a"}, "'--list' and '--printer'"},
                      UsageCase{{"--list", "--printer-command", "lpr"}, "'--list' and '--printer-command'"},
                      UsageCase{{"--list", "x"}, "'x'"}, UsageCase{{"--tab"}, "'--tab' goes only with '--list'"},
                      UsageCase{{"--resume", "--tab"}, "'--tab' goes only with '--list'"},
                      UsageCase{{"--t=12:00:00"}, "ambiguous"}));

// A listing of battles: the folder it reads, if one was named, and whether --tab was given.
struct ListCase {
  std::vector<std::string> args;
  std::optional<std::string> journalDir;
  bool tabs = false;
};

void PrintTo(const ListCase& c, std::ostream* os) { printArgs(c.args, os); }

class OptionsListTest : public ::testing::TestWithParam<ListCase> {};

// The tab setting is read from the result itself, while the folder is among its options.
TEST_P(OptionsListTest, ListsTheNamedFolder) {
  ParsedCommandLine r = parse(GetParam().args);
  ASSERT_EQ(r.action, Action::List) << r.text;
  EXPECT_EQ(r.options.journalDir, GetParam().journalDir);
  EXPECT_EQ(r.tabs, GetParam().tabs);
}

// Unique abbreviations are accepted: "--li" stands for --list, and "--ta" for --tab although "--t"
// is refused above. The folder and --tab may come before --list.
INSTANTIATE_TEST_SUITE_P(Options, OptionsListTest,
                         ::testing::Values(ListCase{{"--list"}, std::nullopt},
                                           ListCase{{"--list", "--journal-dir", "/tmp/j"}, "/tmp/j"},
                                           ListCase{{"--journal-dir=/tmp/j", "--list"}, "/tmp/j"},
                                           ListCase{{"--li"}, std::nullopt},
                                           ListCase{{"--list", "--tab"}, std::nullopt, true},
                                           ListCase{{"--ta", "--journal-dir", "/tmp/j", "--list"}, "/tmp/j", true}));

// resume with an empty resumeFile means that --resume came without a name. printerGiven tells a
// destination chosen by the user from the default path, which is filled in either way.
struct JournalCase {
  std::vector<std::string> args;
  bool resume;
  std::optional<std::string> resumeFile, journalDir;
  bool noJournal, printerGiven;
};

void PrintTo(const JournalCase& c, std::ostream* os) { printArgs(c.args, os); }

class OptionsJournalTest : public ::testing::TestWithParam<JournalCase> {};

// Compares all five fields in each case, so an option that sets a neighbour's field by mistake is
// caught as well.
TEST_P(OptionsJournalTest, JournalAndResumeAreTaken) {
  const JournalCase& c = GetParam();
  ParsedCommandLine r = parse(c.args);
  ASSERT_EQ(r.action, Action::Run) << r.text;
  EXPECT_EQ(r.options.resume, c.resume);
  EXPECT_EQ(r.options.resumeFile, c.resumeFile);
  EXPECT_EQ(r.options.journalDir, c.journalDir);
  EXPECT_EQ(r.options.noJournal, c.noJournal);
  EXPECT_EQ(r.options.printerGiven, c.printerGiven);
}

// The file name may follow --resume as a separate word or after an equals sign. Either printer
// option sets printerGiven. Unlike --time and --no-journal, the printer options and --journal-dir
// may be combined with --resume.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionsJournalTest,
    ::testing::Values(JournalCase{{}, false, std::nullopt, std::nullopt, false, false},
                      JournalCase{{"--resume"}, true, std::nullopt, std::nullopt, false, false},
                      JournalCase{{"--resume", "cut.journal"}, true, "cut.journal", std::nullopt, false, false},
                      JournalCase{{"--resume=cut.journal"}, true, "cut.journal", std::nullopt, false, false},
                      // An option after --resume is no file name.
                      JournalCase{{"--resume", "--printer", "new.txt"}, true, std::nullopt, std::nullopt, false, true},
                      JournalCase{
                          {"--resume", "--printer-command", "lpr"}, true, std::nullopt, std::nullopt, false, true},
                      JournalCase{{"--journal-dir", "/tmp/j", "--resume"}, true, std::nullopt, "/tmp/j", false, false},
                      JournalCase{{"--no-journal"}, false, std::nullopt, std::nullopt, true, false},
                      JournalCase{{"--printer", "x"}, false, std::nullopt, std::nullopt, false, true}));

// The campaign's options: the campaign named or none, the listings and the
// export formats, and the combinations refused.
TEST(CampaignOptions, TakenAsGiven) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::optional<std::string> campaign;
    bool noCampaign, all;
    ExportFormat format;
  };
  // Csv is the format when --export is absent, so rows that export nothing expect it too. The rows
  // also cover an abbreviated option, "--exp", and a campaign name with a blank in it.
  const Case cases[] = {
      {{}, Action::Run, std::nullopt, false, false, ExportFormat::Csv},
      {{"--campaign", "north war"}, Action::Run, "north war", false, false, ExportFormat::Csv},
      {{"--no-campaign", "--time", "10:00:00"}, Action::Run, std::nullopt, true, false, ExportFormat::Csv},
      {{"--forces"}, Action::Forces, std::nullopt, false, false, ExportFormat::Csv},
      {{"--forces", "--all", "--campaign=w"}, Action::Forces, "w", false, true, ExportFormat::Csv},
      {{"--battles", "--campaign", "w"}, Action::Battles, "w", false, false, ExportFormat::Csv},
      {{"--export", "json"}, Action::Export, std::nullopt, false, false, ExportFormat::JsonLines},
      {{"--export=md", "--campaign", "w"}, Action::Export, "w", false, false, ExportFormat::Markdown},
      {{"--exp", "csv"}, Action::Export, std::nullopt, false, false, ExportFormat::Csv},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine r = parse(c.args);
    // Names the row in a failure by its first argument; the first row has none, so indexing it
    // unchecked would read past an empty vector.
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(r.action, c.action) << r.text;
    EXPECT_EQ(r.options.campaign, c.campaign);
    EXPECT_EQ(r.options.noCampaign, c.noCampaign);
    EXPECT_EQ(r.options.allForces, c.all);
    EXPECT_EQ(r.options.exportFormat, c.format);
  }
}

TEST(CampaignOptions, RefusedWithTheReason) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  };
  // A campaign name is refused when it is empty, starts with a dot or leads out through "../".
  // --no-campaign clashes with --campaign and with the actions that read a campaign, and --all is
  // accepted with --forces alone, not with --battles.
  const Case cases[] = {
      {{"--campaign", "../other"}, "invalid campaign name '../other'"},
      {{"--campaign", ".hidden"}, "invalid campaign name"},
      {{"--campaign="}, "invalid campaign name"},
      {{"--campaign", "w", "--no-campaign"}, "'--no-campaign' and '--campaign'"},
      {{"--no-campaign", "--forces"}, "'--no-campaign' and '--forces'"},
      {{"--no-campaign", "--battles"}, "'--no-campaign' and '--battles'"},
      {{"--export", "csv", "--no-campaign"}, "'--no-campaign' and '--export'"},
      {{"--export", "xml"}, "invalid export format 'xml'"},
      {{"--export"}, "--export"},
      {{"--forces", "--battles"}, "only one of"},
      {{"--all"}, "'--all' goes only with '--forces'"},
      {{"--battles", "--all"}, "'--all' goes only with '--forces'"},
      {{"--forces", "--list"}, "'--list'"},
      {{"--battles", "--resume"}, "'--resume'"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine r = parse(c.args);
    // Indexing the first argument needs no check here because every row has at least one; a new
    // row must keep to that.
    EXPECT_EQ(r.action, Action::Usage) << c.args[0];
    EXPECT_NE(r.text.find(c.mentions), std::string::npos) << r.text;
  }
}

// Covers two actions, watching a battle and listing the finished ones. watchFile stays empty when
// --watch names no file and for the listing.
struct WatchCase {
  std::vector<std::string> args;
  Action action;
  std::optional<std::string> watchFile, journalDir;
};

void PrintTo(const WatchCase& c, std::ostream* os) { printArgs(c.args, os); }

class OptionsWatchTest : public ::testing::TestWithParam<WatchCase> {};

TEST_P(OptionsWatchTest, TheWatchAndTheFinishedListAreTaken) {
  const WatchCase& c = GetParam();
  ParsedCommandLine r = parse(c.args);
  ASSERT_EQ(r.action, c.action) << r.text;
  EXPECT_EQ(r.options.watchFile, c.watchFile);
  EXPECT_EQ(r.options.journalDir, c.journalDir);
}

// The file to watch need not stand next to its option: in "--watch --journal-dir /j b.journal" the
// last word is still taken as the file. --finished works on either side of --list and changes the
// action from List to ListFinished.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionsWatchTest,
    ::testing::Values(WatchCase{{"--watch"}, Action::Watch, std::nullopt, std::nullopt},
                      WatchCase{{"--watch", "b.journal"}, Action::Watch, "b.journal", std::nullopt},
                      WatchCase{{"--watch=b.journal", "--journal-dir", "/j"}, Action::Watch, "b.journal", "/j"},
                      WatchCase{{"--watch", "b.journal", "--journal-dir", "/j"}, Action::Watch, "b.journal", "/j"},
                      WatchCase{{"--journal-dir", "/j", "--watch"}, Action::Watch, std::nullopt, "/j"},
                      WatchCase{{"--watch", "--journal-dir", "/j", "b.journal"}, Action::Watch, "b.journal", "/j"},
                      WatchCase{{"--list", "--finished"}, Action::ListFinished, std::nullopt, std::nullopt},
                      WatchCase{
                          {"--finished", "--list", "--journal-dir=/j"}, Action::ListFinished, std::nullopt, "/j"}));

// Runs the body of OptionsUsageTest on further rows. The prefix Watch must differ from the Options
// prefix used for that suite above, or the two sets would clash. In "--watch a b" the first word
// is taken as the file, so the complaint is about 'b'.
INSTANTIATE_TEST_SUITE_P(Watch, OptionsUsageTest,
                         ::testing::Values(UsageCase{{"--finished"}, "'--finished' goes with '--list'"},
                                           UsageCase{{"--watch", "--resume"}, "'--watch' and '--resume'"},
                                           UsageCase{{"--watch", "--list"}, "'--watch' and '--list'"},
                                           UsageCase{{"--watch", "--time", "12:00:00"}, "'--watch' and '--time'"},
                                           UsageCase{{"--watch", "--printer", "a"}, "'--watch' and '--printer'"},
                                           UsageCase{{"--no-journal", "--watch"}, "'--watch' and '--no-journal'"},
                                           UsageCase{{"--watch="}, "--watch"},
                                           UsageCase{{"--watch", "a", "b"}, "'b'"}));

}  // namespace
}  // namespace tarnwick
