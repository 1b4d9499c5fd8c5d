// The monotonic clock, read in one place: when keys arrived, how long to
// wait, and the deadlines of the printer's time-outs.
#pragma once

namespace tarnwick {

// Seconds since an arbitrary start; never goes back.
double monotonicSeconds();

// Milliseconds for poll() until `deadline` (in monotonicSeconds()), rounded
// up so that the wait never ends just short of it; 0 once it has passed.
int millisecondsUntil(double deadline);

}  // namespace tarnwick
