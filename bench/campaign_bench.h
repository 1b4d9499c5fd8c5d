// The campaign's part of the benchmark: a campaign of many battles written
// as the program writes one, and a program timed from its exec to its end
// with its output thrown away.
#pragma once

#include <string>
#include <vector>

namespace tarnwick::bench {

// `battles` battles of three exchanges each between `forces` forces, every
// one still standing, in the campaign file's format (doc/tarnwick.6).
void writeCampaign(const std::string& path, int battles, int forces);

// Milliseconds from the exec of `argv` to its exit, its standard output
// going to /dev/null; throws when it does not exit with status 0.
double millisecondsToRun(const std::vector<std::string>& argv);

}  // namespace tarnwick::bench
