// The start-up and memory floor: the least an ncurses program does. It
// initialises the screen, draws one line and waits for a key.
#include <curses.h>

int main() {
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  mvaddstr(11, 15, "  For Varnholt Campaigns");
  refresh();
  getch();
  endwin();
  return 0;
}
