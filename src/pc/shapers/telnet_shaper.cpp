// Telnet as a pure transform over TelnetProtocol.
#include "pc/shapers/telnet_shaper.h"

namespace pc {

void TelnetShaper::Open(std::vector<uint8_t>& toFar) {
  std::vector<uint8_t> opening = protocol_.Opening();
  toFar.insert(toFar.end(), opening.begin(), opening.end());
}

void TelnetShaper::Receive(const uint8_t* bytes, size_t count, std::vector<uint8_t>& toDoor,
                           std::vector<uint8_t>& toFar) {
  protocol_.Receive(bytes, static_cast<int>(count), toDoor, toFar);
}

void TelnetShaper::Send(uint8_t byte, std::vector<uint8_t>& toFar) { TelnetProtocol::Escape(byte, toFar); }

}  // namespace pc
