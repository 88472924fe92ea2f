// WAIT: a busy wait on the whole-second clock; only the carrier is watched
// meanwhile, so a caller who hangs up during a pause is let go at once.
#include "door/wait.h"

#include "door/gettime.h"
#include "door/serial/serial.h"

void WaitSeconds(int16_t n) {
  int32_t start = GetTime();
  while (SecondsSince(start) < n) ComWatchCarrier();
}
