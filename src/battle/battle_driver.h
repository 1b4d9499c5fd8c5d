#pragma once

namespace tarnwick {
struct Battle;

// Where the flow is entered: at the title, as the program starts, or at the
// top of the exchange loop with the state as it stood there once before.
enum class Entry { Title, Exchange };

// The program's whole flow: title, record question, set-up, the exchange
// loop, defeats and restarts. Returns when the user ends with "E".
void startBattle(Battle& b, Entry entry = Entry::Title);
}  // namespace tarnwick
