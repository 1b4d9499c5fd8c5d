#pragma once

namespace tarnwick {
struct Battle;

// After a summary: announces a side at exactly 0, waits for a key and clears
// the state. Returns true when it did, so the driver starts a new battle.
bool checkDefeat(Battle& b);
}  // namespace tarnwick
