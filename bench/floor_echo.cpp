// The keystroke floor: a program that puts its terminal in raw mode and
// sends back every byte it reads. It ends at Ctrl-D or end of input.
#include <termios.h>
#include <unistd.h>

int main() {
  termios saved{}, raw{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
  raw = saved;
  cfmakeraw(&raw);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return 1;
  if (write(STDOUT_FILENO, "ready", 5) != 5) return 1;
  char buffer[256];
  for (;;) {
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    bool stop = false;
    for (ssize_t i = 0; i < n; ++i) stop = stop || buffer[i] == 4;
    if (write(STDOUT_FILENO, buffer, static_cast<size_t>(n)) != n || stop) break;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}
