// The telnet shaper: speaks telnet with the caller's client. It offers
// character mode and binary as the line opens, answers the client's
// negotiation itself, hands the door only the caller's own bytes and escapes
// 0xFF going out.
#pragma once

#include "pc/line/line_shaper.h"
#include "pc/shapers/telnet_protocol.h"

namespace pc {

class TelnetShaper : public LineShaper {
 public:
  void Open(std::vector<uint8_t>& toFar) override;
  void Receive(const uint8_t* bytes, size_t count, std::vector<uint8_t>& toDoor,
               std::vector<uint8_t>& toFar) override;
  void Send(uint8_t byte, std::vector<uint8_t>& toFar) override;

 private:
  TelnetProtocol protocol_;
};

}  // namespace pc
