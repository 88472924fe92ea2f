// Bytes to a hung-up caller go nowhere; the carrier reads as lost.
#include "pc/watched_line.h"

#include "pc/host_signals.h"

namespace pc {

int WatchedLine::ReadAvailable(uint8_t* buffer, int max) {
  if (max > 0) asked_ = true;
  return line_.ReadAvailable(buffer, max);
}

void WatchedLine::Write(uint8_t byte) {
  if (HungUpBySignal()) return;
  line_.Write(byte);
}

void WatchedLine::Flush() {
  if (!HungUpBySignal()) line_.Flush();
}

void WatchedLine::PushOut() {
  if (!HungUpBySignal()) line_.PushOut();
}

bool WatchedLine::CarrierDetect() { return !HungUpBySignal() && line_.CarrierDetect(); }

bool WatchedLine::HungUpBySignal() const { return hangupDropsCarrier_ && HangupReceived(); }

bool WatchedLine::TakeAskedForBytes() {
  bool asked = asked_;
  asked_ = false;
  return asked;
}

}  // namespace pc
