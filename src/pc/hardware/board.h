// The PC's board as its hardware's entry points (ports, vectors) and its
// services reach it: the devices they touch. The assembled machine
// (pc/machine/machine.h) is built on it.
#pragma once

#include "pc/hardware/clock_source.h"
#include "pc/hardware/key_buffer.h"
#include "pc/hardware/vectors.h"
#include "pc/hardware/video_memory.h"

namespace pc {

// The serial ports the PC can have.
enum ComPort { kCom1 = 0, kCom2 = 1, kComPorts = 2 };

class Board {
 public:
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  VideoMemory video;
  KeyBuffer keys;
  ClockSource& clock;
  InterruptHandler vectors[256] = {};
  bool interruptsEnabled = true;

 protected:
  explicit Board(ClockSource& clockSource) : clock(clockSource) {}
  ~Board() = default;
};

// Asks the program to end at the next pump point that is not in the middle of
// writing a file (from a signal handler: only sets a flag).
void RequestTermination();
bool TerminationRequested();
void ClearTerminationRequest();

}  // namespace pc
