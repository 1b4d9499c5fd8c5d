// Key texts. A key that gives a character is that one character; a key that
// gives none is NUL followed by a code (the PC scan codes, for familiarity).
#pragma once

#include <string>

namespace tarnwick::keys {

inline std::string special(unsigned char code) { return std::string(1, '\0') + static_cast<char>(code); }
inline bool isSpecial(const std::string& key) { return key.size() == 2 && key[0] == '\0'; }

inline constexpr char kEnter = '\r';
inline constexpr char kBackspace = '\b';
inline constexpr char kTab = '\t';
inline constexpr char kEscape = '\x1b';
inline constexpr char kCtrlC = '\x03';
inline constexpr char kCtrlO = '\x0f';
inline constexpr char kCtrlY = '\x19';
inline constexpr char kCtrlZ = '\x1a';

// Second byte of the special keys.
inline constexpr unsigned char kF1 = 0x3B;  // F1..F10 are 0x3B..0x44
inline constexpr unsigned char kF10 = 0x44;
inline constexpr unsigned char kHome = 0x47;
inline constexpr unsigned char kUp = 0x48;
inline constexpr unsigned char kPageUp = 0x49;
inline constexpr unsigned char kLeft = 0x4B;
inline constexpr unsigned char kRight = 0x4D;
inline constexpr unsigned char kEnd = 0x4F;
inline constexpr unsigned char kDown = 0x50;
inline constexpr unsigned char kPageDown = 0x51;
inline constexpr unsigned char kInsert = 0x52;
inline constexpr unsigned char kDelete = 0x53;
inline constexpr unsigned char kCtrlLeft = 0x73;
inline constexpr unsigned char kCtrlRight = 0x74;
inline constexpr unsigned char kCtrlEnd = 0x75;
inline constexpr unsigned char kCtrlHome = 0x77;
inline constexpr unsigned char kF11 = 0x85;
inline constexpr unsigned char kF12 = 0x86;
inline constexpr unsigned char kOther = 0xFF;  // any other key without a character
// No key gives the codes 0xF0 to 0xFE (terminal/command_keys.h).

}  // namespace tarnwick::keys
