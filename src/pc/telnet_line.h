// A line that speaks telnet with the caller's client: it offers character mode
// and binary at once, answers the client's negotiation itself, hands the door
// only the caller's own bytes and escapes 0xFF going out.
#pragma once

#include <vector>

#include "pc/line_layer.h"
#include "pc/telnet_protocol.h"

namespace pc {

class TelnetLine : public LineLayer {
 public:
  // Sends the opening offers on the inner line straight away.
  explicit TelnetLine(std::unique_ptr<Line> inner);

  int ReadAvailable(uint8_t* buffer, int max) override;
  void Write(uint8_t byte) override;

 private:
  void SendNow(const std::vector<uint8_t>& bytes);

  TelnetProtocol protocol_;
  std::vector<uint8_t> raw_;
  std::vector<uint8_t> toDoor_;
  std::vector<uint8_t> toClient_;
};

}  // namespace pc
