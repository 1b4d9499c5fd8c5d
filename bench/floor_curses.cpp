// The start-up and memory floor: the least an ncurses program does. It
// initialises the screen, draws one line and waits for a key.
//
// Built a second time with WITH_CXX_RUNTIME as floor_curses_cxx, whose line
// is a std::string: the same program with the C++ runtime loaded, as
// tarnwick has it.
#include <curses.h>

#ifdef WITH_CXX_RUNTIME
#include <string>
#endif

int main() {
#ifdef WITH_CXX_RUNTIME
  const std::string line = "  For Varnholt Campaigns";
  const char* text = line.c_str();
#else
  const char* text = "  For Varnholt Campaigns";
#endif
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  mvaddstr(11, 15, text);
  refresh();
  getch();
  endwin();
  return 0;
}
