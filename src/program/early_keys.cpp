/*
 * Reads empty the queue of early keys before they reach the wrapped terminal, whose own decoded
 * keys are relayed to this object's log.
 */
#include "program/early_keys.h"

#include <utility>

namespace tarnwick {

EarlyKeys::EarlyKeys(TerminalBackend& terminal, std::deque<std::string> early)
    : terminal_(terminal), early_(std::move(early)) {
  terminal_.setKeyLog(this);
}

EarlyKeys::~EarlyKeys() { terminal_.setKeyLog(nullptr); }

void EarlyKeys::logEarlyKeys() {
  // Logging leaves the queue whole: pollKey() still has to hand these keys out.
  for (const std::string& key : early_) logKey(key);
}

std::string EarlyKeys::pollKey() {
  if (early_.empty()) return terminal_.pollKey();
  std::string key = std::move(early_.front());
  early_.pop_front();
  return key;
}

std::string EarlyKeys::waitKey() {
  if (early_.empty()) return terminal_.waitKey();
  return pollKey();
}

}  // namespace tarnwick
