// A battle has ended (with E, or in a defeat): the campaign is told, with
// the sides and every exchange as the summaries showed them.
#pragma once

#include "campaign/campaign_entry.h"

namespace tarnwick {

struct Battle;

// The battle as it stands, `fell` the side defeated (0: none).
CampaignEntry campaignEntryOf(const Battle& b, int fell);
// Tells the battle's campaign, when it keeps one.
void battleEnded(Battle& b, int fell);

}  // namespace tarnwick
