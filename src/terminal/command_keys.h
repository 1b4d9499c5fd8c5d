// Key texts that no key gives. Ctrl-Z, Ctrl-Y and Ctrl-O are commands rather
// than answers: Ctrl-Z takes back an answer, Ctrl-Y gives it back, Ctrl-O
// opens the outlook. What a key is, is decided as it arrives (the journaled
// terminal does it), and the journal notes the command, not the character.
// A layer that takes a key and refuses it hands on the refusal in its place.
// All are codes of their own, in one space above the scan codes, so that a
// control character journaled before it meant anything replays as the plain
// character it was then.
#pragma once

#include <string>

#include "terminal/keys.h"

namespace tarnwick::keys {

inline constexpr unsigned char kRefused = 0xF0;
inline constexpr unsigned char kUndo = 0xF1;
inline constexpr unsigned char kRedo = 0xF2;
inline constexpr unsigned char kOutlook = 0xF3;
static_assert(kF12 < kRefused && kOutlook < kOther, "no scan code is a command's");

inline bool isCode(const std::string& key, unsigned char code) {
  return isSpecial(key) && static_cast<unsigned char>(key[1]) == code;
}

// Not a key: what a layer below hands on in place of a key it took and
// refused (Ctrl-Z with nothing to take back, say). The console answers it
// with the reject sound; it is never journaled.
inline std::string refused() { return special(kRefused); }
inline bool isRefused(const std::string& key) { return isCode(key, kRefused); }

inline bool isUndo(const std::string& key) { return isCode(key, kUndo); }
inline bool isRedo(const std::string& key) { return isCode(key, kRedo); }
inline bool isOutlook(const std::string& key) { return isCode(key, kOutlook); }

// The command a key typed now stands for, or the key itself.
inline std::string commandOf(const std::string& key) {
  if (key.size() != 1) return key;
  if (key[0] == kCtrlZ) return special(kUndo);
  if (key[0] == kCtrlY) return special(kRedo);
  if (key[0] == kCtrlO) return special(kOutlook);
  return key;
}

}  // namespace tarnwick::keys
