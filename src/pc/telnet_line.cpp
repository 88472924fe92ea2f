// Telnet over a host line.
#include "pc/telnet_line.h"

#include <algorithm>

namespace pc {

TelnetLine::TelnetLine(std::unique_ptr<Line> inner) : LineLayer(std::move(inner)) {
  SendNow(protocol_.Opening());
}

// Reads no more raw bytes than the door asked for: the caller's bytes are never
// more than the raw ones, so nothing is left over between calls. A read of
// nothing but commands gives 0; what else is waiting keeps the descriptor
// readable, so the next pump point takes it.
int TelnetLine::ReadAvailable(uint8_t* buffer, int max) {
  if (max <= 0) return 0;
  raw_.resize(static_cast<size_t>(max));
  int n = Inner().ReadAvailable(raw_.data(), max);
  if (n <= 0) return 0;
  toDoor_.clear();
  toClient_.clear();
  protocol_.Receive(raw_.data(), n, toDoor_, toClient_);
  SendNow(toClient_);
  std::copy(toDoor_.begin(), toDoor_.end(), buffer);
  return static_cast<int>(toDoor_.size());
}

void TelnetLine::Write(uint8_t byte) {
  toClient_.clear();
  TelnetProtocol::Escape(byte, toClient_);
  WriteAll(toClient_.data(), toClient_.size());
}

// Answers to negotiation go out at once, after what the door has sent so far,
// even while the door only reads.
void TelnetLine::SendNow(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return;
  WriteAll(bytes.data(), bytes.size());
  Inner().Flush();
}

}  // namespace pc
