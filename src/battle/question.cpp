#include "battle/question.h"

#include "battle/battle.h"
#include "terminal/command_keys.h"

namespace tarnwick {

namespace {

// The next key that is not Ctrl-O; Ctrl-O opens the view where it may.
std::string nextKey(Battle& b, QuestionPlace where) {
  for (;;) {
    std::string key = b.console.waitForKey();
    if (!keys::isOutlook(key)) return key;
    if (where != QuestionPlace::BeforeBattle && b.outlook != nullptr)
      b.outlook->open(b, where);
    else
      b.console.rejectSound();
  }
}

}  // namespace

const std::string& ask(Battle& b, QuestionPlace where, const AcceptsKey& accepts) {
  b.console.questionAsked();
  for (;;) {
    // Cleared while the key is awaited, as a key not yet read.
    b.state.lastKey.clear();
    b.state.lastKey = nextKey(b, where);
    if (accepts(b.state.lastKey)) return b.state.lastKey;
  }
}

std::string askLeavingLastKey(Battle& b, QuestionPlace where, const AcceptsKey& accepts) {
  b.console.questionAsked();
  for (;;) {
    std::string key = nextKey(b, where);
    if (accepts(key)) return key;
  }
}

bool isLetter(const std::string& key, char upper) {
  return key.size() == 1 && (key[0] == upper || key[0] == upper + ('a' - 'A'));
}

}  // namespace tarnwick
