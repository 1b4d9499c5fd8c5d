// `tarnwick --watch [JOURNAL]`: a read-only follower of the referee's
// journal on the watcher's own terminal, or, for a finished battle, its
// screens shown again one by one.
#pragma once

#include <optional>
#include <string>

namespace tarnwick {

struct WatchedProgram;

// `width` is the watcher's (80 or 40), `folder` the journal folder. The
// exit status.
int runWatch(const std::optional<std::string>& journal, const std::string& folder, int width,
             const WatchedProgram& program);

}  // namespace tarnwick
