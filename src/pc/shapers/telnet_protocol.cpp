// Telnet for a door: character mode and 8-bit binary, every other option
// refused, commands and subnegotiations kept away from the caller's bytes.
#include "pc/shapers/telnet_protocol.h"

#include <algorithm>

namespace pc {
namespace {

using namespace telnet;

constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr uint8_t kNul = 0;

// The options this side performs when asked (WILL).
bool WeSupport(uint8_t option) {
  return option == kEcho || option == kSuppressGoAhead || option == kBinary;
}

// The options this side lets the client perform (DO).
bool WeAccept(uint8_t option) { return option == kSuppressGoAhead || option == kBinary; }

void Send(uint8_t verb, uint8_t option, std::vector<uint8_t>& out) {
  out.push_back(kIac);
  out.push_back(verb);
  out.push_back(option);
}

bool IsNegotiation(uint8_t byte) { return byte >= kWill && byte <= kDont; }

}  // namespace

TelnetProtocol::TelnetProtocol() {
  std::fill(std::begin(us_), std::end(us_), State::kNo);
  std::fill(std::begin(them_), std::end(them_), State::kNo);
}

std::vector<uint8_t> TelnetProtocol::Opening() {
  std::vector<uint8_t> out;
  Ask(kWill, kEcho, us_[kEcho], out);
  Ask(kWill, kSuppressGoAhead, us_[kSuppressGoAhead], out);
  Ask(kDo, kSuppressGoAhead, them_[kSuppressGoAhead], out);
  Ask(kWill, kBinary, us_[kBinary], out);
  Ask(kDo, kBinary, them_[kBinary], out);
  return out;
}

void TelnetProtocol::Receive(const uint8_t* bytes, int count, std::vector<uint8_t>& toDoor,
                             std::vector<uint8_t>& toClient) {
  for (int i = 0; i < count; ++i) TakeByte(bytes[i], toDoor, toClient);
}

void TelnetProtocol::Escape(uint8_t byte, std::vector<uint8_t>& toClient) {
  if (byte == kIac) toClient.push_back(kIac);
  toClient.push_back(byte);
}

void TelnetProtocol::TakeByte(uint8_t byte, std::vector<uint8_t>& toDoor, std::vector<uint8_t>& toClient) {
  switch (phase_) {
    case Phase::kData:
      TakeData(byte, toDoor);
      return;
    case Phase::kCommand:
      TakeCommand(byte, toDoor);
      return;
    case Phase::kOption:
      phase_ = Phase::kData;
      Negotiate(verb_, byte, toClient);
      return;
    case Phase::kSubnegotiation:
      TakeSubnegotiation(byte);
      return;
    case Phase::kSubnegotiationCommand:
      TakeSubnegotiationCommand(byte, toDoor);
      return;
  }
}

// A caller's byte. CR stands for the caller's Enter whatever the client sends
// with it: the NUL or LF that follows it is dropped.
void TelnetProtocol::TakeData(uint8_t byte, std::vector<uint8_t>& toDoor) {
  if (byte == kIac) {
    phase_ = Phase::kCommand;
    return;
  }
  bool follower = afterCr_ && (byte == kNul || byte == kLf);
  afterCr_ = byte == kCr;
  if (follower) return;
  // A client in line mode ends a line with a bare LF: that is Enter too.
  toDoor.push_back(byte == kLf ? kCr : byte);
}

// The byte after IAC: an escaped 0xFF, a negotiation, the start of a
// subnegotiation, or a command with no meaning for the door (NOP, GA, AYT, ...).
void TelnetProtocol::TakeCommand(uint8_t byte, std::vector<uint8_t>& toDoor) {
  phase_ = Phase::kData;
  if (byte == kIac) {
    afterCr_ = false;
    toDoor.push_back(kIac);
    return;
  }
  if (IsNegotiation(byte)) {
    verb_ = byte;
    phase_ = Phase::kOption;
    return;
  }
  if (byte == kSb) {
    subnegotiationLength_ = 0;
    phase_ = Phase::kSubnegotiation;
  }
}

// Inside IAC SB ... IAC SE nothing is kept: every option that has data is refused.
void TelnetProtocol::TakeSubnegotiation(uint8_t byte) {
  if (byte == kIac) {
    phase_ = Phase::kSubnegotiationCommand;
    return;
  }
  CountSubnegotiationByte();
}

void TelnetProtocol::CountSubnegotiationByte() {
  if (++subnegotiationLength_ > kMaxSubnegotiation) phase_ = Phase::kData;
}

// IAC inside a subnegotiation: IAC SE ends it, IAC IAC is a data byte of it,
// any other command ends a broken subnegotiation and counts as that command.
void TelnetProtocol::TakeSubnegotiationCommand(uint8_t byte, std::vector<uint8_t>& toDoor) {
  if (byte == kSe) {
    phase_ = Phase::kData;
    return;
  }
  if (byte == kIac) {
    phase_ = Phase::kSubnegotiation;
    CountSubnegotiationByte();
    return;
  }
  TakeCommand(byte, toDoor);
}

void TelnetProtocol::Negotiate(uint8_t verb, uint8_t option, std::vector<uint8_t>& toClient) {
  switch (verb) {
    case kWill:
      TheyWill(option, toClient);
      return;
    case kWont:
      TheyWont(option, toClient);
      return;
    case kDo:
      TheyAskDo(option, toClient);
      return;
    default:
      TheyAskDont(option, toClient);
      return;
  }
}

// The client offers to perform an option, or agrees to our DO.
void TelnetProtocol::TheyWill(uint8_t option, std::vector<uint8_t>& toClient) {
  State& state = them_[option];
  switch (state) {
    case State::kNo:
      if (WeAccept(option)) {
        state = State::kYes;
        Send(kDo, option, toClient);
      } else {
        Send(kDont, option, toClient);
      }
      return;
    case State::kAsked:
      state = State::kYes;
      return;
    case State::kYes:
      return;  // already in effect: no answer, or the two sides would loop
  }
}

// The client will not perform an option, or stops performing it.
void TelnetProtocol::TheyWont(uint8_t option, std::vector<uint8_t>& toClient) {
  State& state = them_[option];
  if (state == State::kYes) Send(kDont, option, toClient);
  state = State::kNo;
}

// The client asks us to perform an option, or agrees to our WILL.
void TelnetProtocol::TheyAskDo(uint8_t option, std::vector<uint8_t>& toClient) {
  State& state = us_[option];
  switch (state) {
    case State::kNo:
      if (WeSupport(option)) {
        state = State::kYes;
        Send(kWill, option, toClient);
      } else {
        Send(kWont, option, toClient);
      }
      return;
    case State::kAsked:
      state = State::kYes;
      return;
    case State::kYes:
      return;
  }
}

// The client asks us to stop performing an option, or refuses our WILL.
void TelnetProtocol::TheyAskDont(uint8_t option, std::vector<uint8_t>& toClient) {
  State& state = us_[option];
  if (state == State::kYes) Send(kWont, option, toClient);
  state = State::kNo;
}

void TelnetProtocol::Ask(uint8_t verb, uint8_t option, State& state, std::vector<uint8_t>& out) {
  state = State::kAsked;
  Send(verb, option, out);
}

}  // namespace pc
