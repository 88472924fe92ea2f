// A host line as the host environment watches it: its carrier reads as lost
// once the process has had SIGHUP, and it remembers whether the UART asked it
// for bytes. A UART whose FIFO is full asks for none; the line's descriptor then
// stays readable without anyone reading it, and must not wake a sleeping machine.
// It also remembers when bytes were last sent, so that a sleeping machine wakes
// soon enough for the line to push out what it still holds.
#pragma once

#include <chrono>

#include "pc/line.h"

namespace pc {

class WatchedLine : public Line {
 public:
  explicit WatchedLine(Line& line) : line_(line) {}

  int ReadAvailable(uint8_t* buffer, int max) override;
  void Write(uint8_t byte) override;
  void Flush() override;
  bool CarrierDetect() override;
  bool ClearToSend() override { return line_.ClearToSend(); }
  void SetSpeed(int baud) override { line_.SetSpeed(baud); }
  void SetModemControl(bool dtr, bool rts) override { line_.SetModemControl(dtr, rts); }
  int WaitDescriptor() const override { return line_.WaitDescriptor(); }
  void Release() override { line_.Release(); }

  // Whether bytes were asked for since the last call.
  bool TakeAskedForBytes();

  // Whether a byte was sent within the given time.
  bool SentWithin(std::chrono::milliseconds span) const;

 private:
  Line& line_;
  bool asked_ = false;
  std::chrono::steady_clock::time_point lastSent_{};
};

}  // namespace pc
