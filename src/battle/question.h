// The one way the battle asks a single-key question: it marks the point an
// answer taken back returns to, then reads keys until one it accepts comes.
// Ctrl-O opens the outlook, aside from the battle, at the exchange loop's
// questions and is refused with the reject sound elsewhere; it is never an
// answer, not even to "any key".
#pragma once

#include <functional>
#include <string>

namespace tarnwick {

struct Battle;

// Where a question stands, which says what the view shows as the next
// exchange.
enum class QuestionPlace {
  BeforeBattle,  // the title, the record question, the set-up: no view
  ExchangeKind,  // "Is the attack D)istant or C)lose?"
  InExchange,    // a question inside an exchange
  Results,       // "Strike any key for results..."
  Continue,      // "Strike [E] to end, any other to continue."
  Defeat,        // the defeat's "any key"
};

// The outlook, aside from the battle. It reads the battle, never writes it, and
// returns when it is closed with the battle's screen to be shown again as it
// was; Ctrl-Z and Ctrl-Y in it act as at the question (they throw from it).
class Outlook {
 public:
  virtual ~Outlook() = default;
  virtual void open(const Battle& b, QuestionPlace where) = 0;
};

using AcceptsKey = std::function<bool(const std::string&)>;

inline bool anyKey(const std::string&) { return true; }

// Asks, and returns the accepted key, which is also left in lastKey.
const std::string& ask(Battle& b, QuestionPlace where, const AcceptsKey& accepts);
// The same, leaving lastKey alone (the title answers nothing).
std::string askLeavingLastKey(Battle& b, QuestionPlace where, const AcceptsKey& accepts);

// "Y" or "y" for 'Y': a letter in either case.
bool isLetter(const std::string& key, char upper);

}  // namespace tarnwick
