// A byte shaper on a serial port's line: a pure transform of the bytes that
// travel between the door and the line's endpoint (telnet, UTF-8, rlogin's
// handshake, any later one). A shaper does no I/O and knows nothing of the host
// loop; the composed line hands it bytes and sends on what it gives back.
//
// Shapers stack between the door and the endpoint. Going out, the door's byte
// passes the shaper nearest the door first; coming in, the endpoint's bytes pass
// the shaper nearest the endpoint first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pc {

// What shapers learned from the bytes, by name ("rlogin.server_user",
// "terminal.columns", ...), for the door to read through a PC service. What a
// fact means is the door's business, not the shaper's.
using LineFacts = std::map<std::string, std::string>;

class LineShaper {
 public:
  virtual ~LineShaper() = default;

  // Bytes to send towards the far side as the line opens (telnet's offers).
  virtual void Open(std::vector<uint8_t>& /*toFar*/) {}

  // Bytes that came from the far side: appends what goes on towards the door to
  // toDoor, and what must go straight back towards the far side (an answer to
  // negotiation) to toFar.
  virtual void Receive(const uint8_t* bytes, size_t count, std::vector<uint8_t>& toDoor,
                       std::vector<uint8_t>& toFar) = 0;

  // A byte the door sends: appends what goes on towards the far side to toFar.
  virtual void Send(uint8_t byte, std::vector<uint8_t>& toFar) = 0;

  // What this shaper has learned so far; facts are only ever added or updated.
  virtual const LineFacts& Facts() const {
    static const LineFacts none;
    return none;
  }
};

}  // namespace pc
