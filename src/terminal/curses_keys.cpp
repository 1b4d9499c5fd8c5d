#include "terminal/curses_keys.h"

// ncurses' macros (clear, move, timeout...) would clash with our names.
#define NCURSES_NOMACROS
#include <curses.h>

#include "terminal/keys.h"

namespace tarnwick {

namespace {

// The key code ncurses gives for a terminfo key capability, 0 when absent.
int keyCodeOf(const char* capability) {
  char* sequence = tigetstr(capability);
  if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) return 0;
  int code = key_defined(sequence);
  return code > 0 ? code : 0;
}

// Codes of our own for Ctrl cursor keys the description does not name,
// far above those ncurses hands out for extended capabilities.
constexpr int kOwnCodes = KEY_MAX + 0x1000;

// What xterm (and tmux and screen, which send its forms) and rxvt send.
struct CtrlKey {
  const char* capability;
  const char* forms[2];
};
constexpr CtrlKey kCtrlKeys[] = {
    {"kHOM5", {"\x1b[1;5H", "\x1b[7^"}},
    {"kEND5", {"\x1b[1;5F", "\x1b[8^"}},
    {"kLFT5", {"\x1b[1;5D", "\x1bOd"}},
    {"kRIT5", {"\x1b[1;5C", "\x1bOc"}},
};

int learnCtrlKey(const CtrlKey& key, int ownCode) {
  int code = keyCodeOf(key.capability);
  if (code == 0) code = ownCode;
  for (const char* form : key.forms)
    if (key_defined(form) == 0) define_key(form, code);
  return code;
}

}  // namespace

CursesKeySequences::CursesKeySequences() {
  ctrlHome_ = learnCtrlKey(kCtrlKeys[0], kOwnCodes);
  ctrlEnd_ = learnCtrlKey(kCtrlKeys[1], kOwnCodes + 1);
  ctrlLeft_ = learnCtrlKey(kCtrlKeys[2], kOwnCodes + 2);
  ctrlRight_ = learnCtrlKey(kCtrlKeys[3], kOwnCodes + 3);
}

KeySequences::Result CursesKeySequences::lookup(std::string_view bytes) const {
  // A NUL would end the string ncurses is asked about.
  if (bytes.find('\0') != std::string_view::npos) return {};
  std::string sequence(bytes);
  int code = key_defined(sequence.c_str());
  if (code > 0) return {Match::Key, textOf(code)};
  if (code < 0) return {Match::Prefix, ""};
  return {};
}

std::string CursesKeySequences::textOf(int code) const {
  using namespace keys;
  switch (code) {
    case KEY_ENTER: return std::string(1, kEnter);
    case KEY_BACKSPACE: return std::string(1, kBackspace);
    case KEY_UP: return special(kUp);
    case KEY_DOWN: return special(kDown);
    case KEY_LEFT: return special(kLeft);
    case KEY_RIGHT: return special(kRight);
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND: return special(kHome);
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT: return special(kEnd);
    case KEY_PPAGE:
    case KEY_A3: return special(kPageUp);
    case KEY_NPAGE:
    case KEY_C3: return special(kPageDown);
    case KEY_IC: return special(kInsert);
    case KEY_DC: return special(kDelete);
    case KEY_F(11): return special(kF11);
    case KEY_F(12): return special(kF12);
    default: break;
  }
  if (code >= KEY_F(1) && code <= KEY_F(10)) return special(static_cast<unsigned char>(kF1 + (code - KEY_F(1))));
  if (code == ctrlHome_) return special(kCtrlHome);
  if (code == ctrlEnd_) return special(kCtrlEnd);
  if (code == ctrlLeft_) return special(kCtrlLeft);
  if (code == ctrlRight_) return special(kCtrlRight);
  return special(kOther);
}

}  // namespace tarnwick
