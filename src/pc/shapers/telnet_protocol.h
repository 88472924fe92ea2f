// The telnet protocol as a door's server side speaks it, without any I/O: the
// options offered at the start, the answers to the client's negotiation, the
// caller's bytes with every command taken out, and 0xFF escaped going out.
// Whatever the client sends, the decoder keeps a fixed amount of state and
// answers each negotiation at most once, so no input makes it grow or loop.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

namespace telnet {
constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;

constexpr uint8_t kBinary = 0;
constexpr uint8_t kEcho = 1;
constexpr uint8_t kSuppressGoAhead = 3;
constexpr uint8_t kTerminalType = 24;
constexpr uint8_t kWindowSize = 31;

// A subnegotiation longer than this is taken as broken: what follows is data again.
constexpr int kMaxSubnegotiation = 1024;
}  // namespace telnet

class TelnetProtocol {
 public:
  TelnetProtocol();

  // What the server sends first: WILL ECHO, WILL SUPPRESS-GO-AHEAD,
  // DO SUPPRESS-GO-AHEAD, WILL BINARY, DO BINARY.
  std::vector<uint8_t> Opening();

  // Decodes bytes from the client: the caller's own bytes go to toDoor (commands
  // and subnegotiations removed, IAC IAC as one 0xFF, CR NUL, CR LF and a bare
  // LF as CR),
  // answers to negotiation go to toClient. Both are appended to, never more
  // bytes to toDoor than came in.
  void Receive(const uint8_t* bytes, int count, std::vector<uint8_t>& toDoor,
               std::vector<uint8_t>& toClient);

  // Appends a byte for the client, doubling 0xFF so that it is not read as IAC.
  static void Escape(uint8_t byte, std::vector<uint8_t>& toClient);

  // Whether an option is in effect on this side (We) or the client's (They).
  bool WeDo(uint8_t option) const { return us_[option] == State::kYes; }
  bool TheyDo(uint8_t option) const { return them_[option] == State::kYes; }

 private:
  // Where an option stands on one side (RFC 1143): off, on, or asked for by
  // us and not yet answered. This side never switches off what it asked for,
  // so the states of asking to switch off are not needed.
  enum class State : uint8_t { kNo, kYes, kAsked };
  enum class Phase : uint8_t { kData, kCommand, kOption, kSubnegotiation, kSubnegotiationCommand };

  void TakeByte(uint8_t byte, std::vector<uint8_t>& toDoor, std::vector<uint8_t>& toClient);
  void TakeData(uint8_t byte, std::vector<uint8_t>& toDoor);
  void TakeCommand(uint8_t byte, std::vector<uint8_t>& toDoor);
  void TakeSubnegotiation(uint8_t byte);
  void CountSubnegotiationByte();
  void TakeSubnegotiationCommand(uint8_t byte, std::vector<uint8_t>& toDoor);
  void Negotiate(uint8_t verb, uint8_t option, std::vector<uint8_t>& toClient);
  void TheyWill(uint8_t option, std::vector<uint8_t>& toClient);
  void TheyWont(uint8_t option, std::vector<uint8_t>& toClient);
  void TheyAskDo(uint8_t option, std::vector<uint8_t>& toClient);
  void TheyAskDont(uint8_t option, std::vector<uint8_t>& toClient);
  void Ask(uint8_t verb, uint8_t option, State& state, std::vector<uint8_t>& out);

  State us_[256];
  State them_[256];
  Phase phase_ = Phase::kData;
  uint8_t verb_ = 0;
  bool afterCr_ = false;  // the last data byte was CR: a NUL or LF after it belongs to it
  int subnegotiationLength_ = 0;
};

}  // namespace pc
