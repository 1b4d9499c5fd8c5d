// `--list --finished`: the finished battles the journal folder keeps.
#pragma once

#include <string>

namespace tarnwick {

// Prints the finished battles of this version in `folder` on stdout, one
// line each, most recent first, with their sides and exchanges; the exit status.
int listFinishedBattles(const std::string& folder);

}  // namespace tarnwick
