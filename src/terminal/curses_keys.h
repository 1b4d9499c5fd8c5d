// The keys of the terminal description, as ncurses knows them, for the key
// decoder. ncurses does the matching of the description's sequences; this
// only asks it and names the keys it finds.
#pragma once

#include <string>
#include <string_view>

#include "terminal/key_decoder.h"

namespace tarnwick {

class CursesKeySequences : public KeySequences {
 public:
  // Needs the ncurses screen set up with the keypad on. Teaches ncurses the
  // common forms of the Ctrl cursor keys that the description lacks.
  CursesKeySequences();
  Result lookup(std::string_view bytes) const override;

 private:
  std::string textOf(int code) const;

  // ncurses' codes for the Ctrl cursor keys of this terminal.
  int ctrlHome_ = 0, ctrlEnd_ = 0, ctrlLeft_ = 0, ctrlRight_ = 0;
};

}  // namespace tarnwick
