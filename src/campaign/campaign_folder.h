// Where campaigns are kept: the user's data folder, one file a campaign.
#pragma once

#include <optional>
#include <string>

namespace tarnwick {

inline constexpr const char* kDefaultCampaign = "default";

// Whether NAME can name a campaign: a file name of its own, no folder.
bool isCampaignName(const std::string& name);

// $XDG_DATA_HOME/tarnwick/NAME.campaign, or under ~/.local/share/tarnwick
// when XDG_DATA_HOME is not an absolute path; empty when HOME is not either.
std::optional<std::string> campaignPath(const std::string& name);

}  // namespace tarnwick
