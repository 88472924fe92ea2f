// The PC's board as its hardware's entry points (ports, vectors) and its
// services reach it: the devices they touch and the pump point every entry
// passes. The assembled machine (pc/machine/machine.h) is built on it and says
// what a pump point does; the one installed is the board they work on.
#pragma once

#include <cstdint>
#include <string>

#include "pc/hardware/clock_source.h"
#include "pc/hardware/key_buffer.h"
#include "pc/hardware/vectors.h"
#include "pc/hardware/video_memory.h"
#include "pc/line/line.h"

namespace pc {

// The serial ports the PC can have.
enum ComPort { kCom1 = 0, kCom2 = 1, kComPorts = 2 };

class Board {
 public:
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // The board the entry points work on: the installed machine's, else a
  // headless machine's with the host clock and no serial ports.
  static Board& Current();

  // Entry into a PC service. poll: the call only looks for something (a key
  // peek, a clock read, a port read) and found the machine as it was.
  virtual void Enter(bool poll) = 0;
  // Something may have changed what the devices give (a key was taken, a
  // received byte was read, a UART was programmed).
  virtual void MarkDevicesChanged() = 0;
  // Something happened that the program acted on (output, a key taken).
  virtual void NoteActivity() = 0;
  // The moment of the clock (microseconds) at which the program last read it.
  virtual void NoteClockRead(int64_t micros) = 0;
  virtual int64_t LastClockRead() const = 0;
  // The program's timed rules change nothing before this moment of the clock
  // (microseconds); -1: the program has said nothing.
  virtual void SetQuietUntil(int64_t micros) = 0;
  // The program waits for something of the host that sends no wake-up.
  virtual void NoteHostWait() = 0;
  // The line wired to a serial port (nullptr for none), and why a wired port
  // has none (empty when it has one or none was wired).
  virtual Line* LineAt(ComPort port) = 0;
  virtual const std::string& LineError(ComPort port) const = 0;
  // True once a port's line has had its carrier and lost it.
  virtual bool AnyCarrierWentDown() const = 0;
  // Port access as the CPU's IN and OUT instructions.
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;

  // Marks the screen changed.
  void ScreenChanged() {
    video.dirty = true;
    NoteActivity();
  }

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
