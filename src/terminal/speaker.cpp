#include "terminal/speaker.h"

#include "system/clock.h"
#include "terminal/terminal_backend.h"

namespace tarnwick {

// A tone asked for while the previous one still sounds waits for it to end,
// so two beeps in a row are heard as two.
void Speaker::tone(double seconds) {
  // A tone that sounds nowhere (an unseen replay) leaves nothing to wait for.
  if (!backend_.heard()) return;
  double wait = busyUntil_ - clock_.now();
  if (wait > 0) backend_.pause(wait);
  backend_.bell();
  busyUntil_ = clock_.now() + seconds;
}

}  // namespace tarnwick
