// Keys that are commands rather than answers: Ctrl-Z takes back an answer,
// Ctrl-Y gives it back, Ctrl-O opens the view aside from the battle. What a
// key is, is decided as it arrives, and the journal notes the command, not
// the character; the reader gives the commands back as these key texts.
// They are codes of their own, so that a control character journaled before
// it meant anything replays as the plain character it was then.
#pragma once

#include <string>

#include "terminal/keys.h"

namespace tarnwick::commands {

inline constexpr unsigned char kUndo = 0xF1;
inline constexpr unsigned char kRedo = 0xF2;
inline constexpr unsigned char kOutlook = 0xF3;

inline constexpr char kCtrlO = '\x0f';

inline bool is(const std::string& key, unsigned char code) {
  return keys::isSpecial(key) && static_cast<unsigned char>(key[1]) == code;
}
inline bool isUndo(const std::string& key) { return is(key, kUndo); }
inline bool isRedo(const std::string& key) { return is(key, kRedo); }
inline bool isOutlook(const std::string& key) { return is(key, kOutlook); }

// The command a key typed now stands for, or the key itself.
inline std::string commandOf(const std::string& key) {
  if (key.size() != 1) return key;
  if (key[0] == keys::kCtrlZ) return keys::special(kUndo);
  if (key[0] == keys::kCtrlY) return keys::special(kRedo);
  if (key[0] == kCtrlO) return keys::special(kOutlook);
  return key;
}

}  // namespace tarnwick::commands
