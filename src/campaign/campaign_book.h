// What a campaign file says: its battles that stand (written whole and not
// withdrawn), in the order they were ended, and the lines that did not
// read, named with their file and line number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "campaign/campaign_entry.h"

namespace tarnwick {

struct CampaignBook {
  std::vector<CampaignEntry> battles;
  std::vector<std::string> problems;  // "FILE:LINE: what is wrong", for stderr
  int version = 0;                    // of the file's first line; 0 for an empty file
  bool newer = false;                 // a format newer than this program reads: nothing in it was read
};

// Reads the text of a campaign file named `file` (for the problems). Without
// `exchanges` the exchange lines are passed over (a battle then has none,
// and one short of some of its exchange lines still stands): all the
// forces need.
CampaignBook readCampaign(std::string_view text, const std::string& file, bool exchanges = true);

// A force of the campaign, known by its name: as its latest battle left it.
struct CampaignForce {
  std::string name;
  std::string code;
  float left = 0;        // troops left after its latest battle
  float firstStart = 0;  // its size at its first battle
  int battles = 0;
  std::string lastFought;  // "YYYY-MM-DD HH:MM"
  std::string lastAgainst;
  bool fallen = false;  // its side fell in its latest battle
};

// Every force, the latest fought first.
std::vector<CampaignForce> campaignForces(const CampaignBook& book);

// The forces of a campaign file without its battles: what the recall needs,
// read without a copy of any battle. The forces and problems are those of
// campaignForces(readCampaign(text, file, false)) and its problems.
struct CampaignRoster {
  std::vector<CampaignForce> forces;
  std::vector<std::string> problems;
  int version = 0;
  bool newer = false;
};
CampaignRoster readCampaignForces(std::string_view text, const std::string& file);

}  // namespace tarnwick
