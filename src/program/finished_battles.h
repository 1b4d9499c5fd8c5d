// `--list --finished`: the finished battles the journal folder keeps.
#pragma once

#include <optional>
#include <string>

namespace tarnwick {

// Prints the finished battles of this version in `folder` on stdout, one
// line each, most recent first, with their sides and exchanges; the exit
// status. No folder (neither XDG_STATE_HOME nor HOME usable) is an error.
int listFinishedBattles(const std::optional<std::string>& folder);

}  // namespace tarnwick
