// One battle as the campaign keeps it: when it was fought, its seed, both
// sides at the start and at the end, every exchange as its summary showed
// it, and which side fell.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tarnwick {

struct CampaignSide {
  std::string name;
  std::string code;  // the unit code, e.g. "CCSM"
  float start = 0;   // the size as typed
  float left = 0;    // strength at the end
};

struct CampaignExchange {
  bool distant = false;
  // Per side (0 for side 1): strength, percent, casualties and remaining,
  // as the summary showed them.
  std::array<float, 2> strength{}, percent{}, casualties{}, remaining{};
};

struct CampaignEntry {
  std::string id;      // unique to this ending of this battle
  std::string fought;  // "YYYY-MM-DD HH:MM", local time
  std::string seed;    // the time of day the battle was seeded from, "HH:MM:SS.hh"
  std::array<CampaignSide, 2> sides;
  std::vector<CampaignExchange> exchanges;
  int fell = 0;  // the side defeated, 0 when the battle was ended with E

  // The same battle, whatever its id and the time it was written.
  bool sameBattle(const CampaignEntry& other) const;
};

}  // namespace tarnwick
