// How many processors this program may run on: those of its affinity mask
// (taskset narrows it), at least one.
#pragma once

namespace tarnwick {

int availableProcessors();

}  // namespace tarnwick
