// The campaign file's reader fed arbitrary bytes: it never crashes or reads
// past them; every battle it lets stand reads back the same when written
// out again; the forces and the listings of whatever it read are made
// without a fault, their lines bounded whatever the names; the forces read
// alone are those of the whole reading.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "campaign/campaign_book.h"
#include "campaign/campaign_format.h"
#include "campaign/campaign_views.h"

namespace {

using namespace tarnwick;

void require(bool holds) {
  if (!holds) std::abort();
}

// Names are cut to their columns; only a figure too wide for its column
// (never cut) may push a line past 80, and never by much.
bool fits(const std::string& table) {
  size_t from = 0;
  while (from < table.size()) {
    const size_t end = table.find('\n', from);
    if (end - from > 130) return false;
    from = end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CampaignBook book = readCampaign(text, "fuzz.campaign");
  for (const CampaignEntry& e : book.battles) {
    std::string again = campaign::headerLine();
    for (const std::string& line : campaign::entryLines(e)) again += line;
    const CampaignBook back = readCampaign(again, "again");
    require(back.problems.empty() && back.battles.size() == 1 && back.battles[0].sameBattle(e));
  }
  // The recall's reading of the forces alone finds what the whole reading does.
  const std::vector<CampaignForce> forces = campaignForces(readCampaign(text, "fuzz.campaign", false));
  const CampaignRoster roster = readCampaignForces(text, "fuzz.campaign");
  require(roster.problems == readCampaign(text, "fuzz.campaign", false).problems &&
          roster.forces.size() == forces.size());
  for (size_t i = 0; i < forces.size(); ++i) {
    const CampaignForce &a = roster.forces[i], &b = forces[i];
    require(a.name == b.name && a.code == b.code && a.left == b.left && a.firstStart == b.firstStart &&
            a.battles == b.battles && a.lastFought == b.lastFought && a.lastAgainst == b.lastAgainst &&
            a.fallen == b.fallen);
  }
  campaignForces(book);
  require(fits(forcesTable(book, true)));
  require(fits(battlesTable(book)));
  for (ExportFormat f : {ExportFormat::Csv, ExportFormat::JsonLines, ExportFormat::Markdown}) exportCampaign(book, f);
  return 0;
}
