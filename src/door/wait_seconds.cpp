// WAIT: a busy wait on the whole-second clock; only the carrier is watched
// meanwhile, so a caller who hangs up during a pause is let go at once. Before
// the port is open (a start-up failure's pause) the PC's own watch of the line
// ends the pause instead.
#include "door/wait_seconds.h"

#include "door/time_of_day.h"
#include "door/serial/serial.h"
#include "pc/services/clock.h"
#include "pc/services/line_facts.h"

void WaitSeconds(int16_t n) {
  int32_t start = GetTime();
  for (int32_t passed = SecondsSince(start); passed < n; passed = SecondsSince(start)) {
    pc::DosQuietSeconds(n - passed);
    ComWatchCarrier();
    if (pc::SerialLineHungUp()) return;
  }
}
