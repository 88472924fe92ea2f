// Screen basics: clearing rows, right-aligned numbers and the one-key answer.
#include "door/console/screen_basics.h"

#include <string>

#include "door/console/input.h"
#include "door/console/output.h"
#include "door/serial/serial.h"

void ClearRows(int16_t first, int16_t last) {
  for (int16_t r = first; r <= last; ++r) {
    DoorLocate(r, 1);
    DoorClearEol();
  }
}

std::string GetKey() {
  ComFlush();
  std::string answer = " ";
  DoorInput(answer);
  return answer;
}
