#pragma once

namespace tarnwick {
struct Battle;

// The program's whole flow: title, record question, set-up, the exchange
// loop, defeats and restarts. Returns when the user ends with "E".
void startBattle(Battle& b);
}  // namespace tarnwick
