// A host line as the host environment watches it: its carrier reads as lost
// once the process has had SIGHUP, when that signal means this line hung up, and
// it remembers whether the UART asked it for bytes. A UART whose FIFO is full
// asks for none; the line's descriptor then stays readable without anyone
// reading it, and must not wake a sleeping machine.
#pragma once

#include "pc/line.h"

namespace pc {

class WatchedLine : public Line {
 public:
  explicit WatchedLine(Line& line) : line_(line) {}

  int ReadAvailable(uint8_t* buffer, int max) override;
  void Write(uint8_t byte) override;
  void Flush() override;
  void PushOut() override;
  bool HoldsOutput() const override { return line_.HoldsOutput(); }
  int OutputDescriptor() const override { return line_.OutputDescriptor(); }
  bool IsControllingTerminal() const override { return line_.IsControllingTerminal(); }
  bool CarrierDetect() override;
  bool ClearToSend() override { return line_.ClearToSend(); }
  void SetSpeed(int baud) override { line_.SetSpeed(baud); }
  void SetModemControl(bool dtr, bool rts) override { line_.SetModemControl(dtr, rts); }
  int WaitDescriptor() const override { return line_.WaitDescriptor(); }
  void Release() override { line_.Release(); }
  LineFacts Facts() const override { return line_.Facts(); }

  // Whether bytes were asked for since the last call.
  bool TakeAskedForBytes();

  // Whether SIGHUP is this line's hang-up (the default) or someone else's (the
  // sysop's terminal).
  void SetHangupSignalDropsCarrier(bool drops) { hangupDropsCarrier_ = drops; }
  bool HangupSignalDropsCarrier() const { return hangupDropsCarrier_; }

 private:
  bool HungUpBySignal() const;

  Line& line_;
  bool asked_ = false;
  bool hangupDropsCarrier_ = true;
};

}  // namespace pc
