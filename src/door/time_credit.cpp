// TIMCRED: marks the start of uncounted time and gives it back at its end.
#include "door/time_credit.h"

#include <cmath>

#include "door/console/input.h"
#include "door/door_state.h"
#include "door/time_of_day.h"
#include "door/session.h"

namespace {

int32_t timeMark = 0;

}  // namespace

void ResetTimeCredit() { timeMark = 0; }

int16_t RoundMinutes(double minutes) {
  double rounded = std::floor(minutes + 0.5);
  if (rounded > 32767) return 32767;
  if (rounded < -32768) return -32768;
  return static_cast<int16_t>(rounded);
}

void TimeCredit(int16_t mode) {
  if (mode == 1) {
    timeMark = GetTime();
    return;
  }
  DoorSession.MinutesAdjust = RoundMinutes(DoorSession.MinutesAdjust + SecondsSince(timeMark) / 60.0);
  CheckTimeLeft();
}
