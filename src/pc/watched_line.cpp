// Bytes to a hung-up caller go nowhere; the carrier reads as lost.
#include "pc/watched_line.h"

#include "pc/host_signals.h"

namespace pc {

int WatchedLine::ReadAvailable(uint8_t* buffer, int max) {
  if (max > 0) asked_ = true;
  return line_.ReadAvailable(buffer, max);
}

void WatchedLine::Write(uint8_t byte) {
  if (HangupReceived()) return;
  line_.Write(byte);
  lastSent_ = std::chrono::steady_clock::now();
}

void WatchedLine::Flush() {
  if (!HangupReceived()) line_.Flush();
}

bool WatchedLine::CarrierDetect() { return !HangupReceived() && line_.CarrierDetect(); }

bool WatchedLine::TakeAskedForBytes() {
  bool asked = asked_;
  asked_ = false;
  return asked;
}

bool WatchedLine::SentWithin(std::chrono::milliseconds span) const {
  return std::chrono::steady_clock::now() - lastSent_ < span;
}

}  // namespace pc
