// The interrupt vector table and the CPU's interrupt flag.
#include "pc/hardware/vectors.h"

#include "pc/hardware/board.h"

namespace pc {

InterruptHandler DosGetVector(int vector) {
  if (vector < 0 || vector > 255) return nullptr;
  return Board::Current().vectors[vector];
}

void DosSetVector(int vector, InterruptHandler handler) {
  if (vector < 0 || vector > 255) return;
  Board::Current().vectors[vector] = handler;
}

void CpuDisableInterrupts() { Board::Current().interruptsEnabled = false; }

// Interrupts that became pending while the flag was off are taken at the next
// pump point.
void CpuEnableInterrupts() { Board::Current().interruptsEnabled = true; }

}  // namespace pc
