// WAIT: a busy wait on the whole-second clock; nothing else runs meanwhile.
#include "door/wait.h"

#include "door/gettime.h"

void WaitSeconds(int16_t n) {
  int32_t start = GetTime();
  while (SecondsSince(start) < n) {
  }
}
