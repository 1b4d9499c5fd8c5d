// The campaign's options: the campaign named or none, the listings and the
// export formats, and the combinations refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "program/options.h"

namespace tarnwick {
namespace {

using Action = ParsedCommandLine::Action;

// Builds the argument vector main would get: the name first, then the case's arguments, so
// {"--forces", "--all"} is parsed with a count of 3. The list is taken by value because the parser
// needs writable char pointers, and these point into this copy, which ends with the call.
ParsedCommandLine parse(std::vector<std::string> args) {
  // Must come before the pointers are taken, since inserting moves the strings.
  args.insert(args.begin(), "tarnwick");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // The closing null pointer is not counted in the size passed below.
  argv.push_back(nullptr);
  return parseCommandLine(static_cast<int>(args.size()), argv.data());
}

// Every field is compared in every case, so a row also proves that its options leave the others at
// their defaults, such as Csv without an export.
TEST(CampaignOptions, TakenAsGiven) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    // Empty means no campaign was named, which differs from an empty name.
    std::optional<std::string> campaign;
    bool noCampaign, all;
    ExportFormat format;
  };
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
    // An empty list has no first element to name.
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
    // A part of the message that must appear; the wording around it is free.
    const char* mentions;
  };
  // A clash is named in a fixed order: "--campaign w --no-campaign" is still reported with
  // '--no-campaign' first.
  const Case cases[] = {
      {{"--campaign", "../other"}, "invalid campaign name '../other'"},
      {{"--campaign", ".hidden"}, "invalid campaign name"},
      {{"--campaign="}, "invalid campaign name"},
      {{"--campaign", "w", "--no-campaign"}, "'--no-campaign' and '--campaign'"},
      {{"--no-campaign", "--forces"}, "'--no-campaign' and '--forces'"},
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
    // Reading the first argument needs every row to have one.
    EXPECT_EQ(r.action, Action::Usage) << c.args[0];
    EXPECT_NE(r.text.find(c.mentions), std::string::npos) << r.text;
  }
}

}  // namespace
}  // namespace tarnwick
