// The rlogin handshake (RFC 1282) on a line: the client opens with a NUL, its
// local user name, a NUL, the user name asked for on this side, a NUL, its
// terminal type and speed ("ansi/38400") and a NUL. The shaper takes those bytes
// off the line and reports their fields as facts; the door decides whether to
// take the call and answers the client itself (a NUL, or a 1 and a reason).
//
// After the handshake the line is 8-bit clean both ways. The client's in-band
// window-size report (0xFF 0xFF 's' 's' and eight bytes) is only sent after the
// server asks for it with an urgent byte, which this side never sends, so
// nothing after the handshake is taken for a control sequence.
//
// Facts: "rlogin.handshake" is "awaited" from the start, then "received" or
// "refused"; once received, "rlogin.client_user", "rlogin.server_user",
// "rlogin.terminal" and "rlogin.speed" (digits, or empty when the client gave
// none); once refused, "rlogin.error" says why.
#pragma once

#include <string>

#include "pc/line/line_shaper.h"

namespace pc {

class RloginShaper : public LineShaper {
 public:
  // The longest handshake taken, NULs included.
  static constexpr size_t kMostHandshakeBytes = 512;

  RloginShaper();

  void Receive(const uint8_t* bytes, size_t count, std::vector<uint8_t>& toDoor,
               std::vector<uint8_t>& toFar) override;
  void Send(uint8_t byte, std::vector<uint8_t>& toFar) override { toFar.push_back(byte); }
  const LineFacts& Facts() const override { return facts_; }

 private:
  enum class Stage { kAwaited, kReceived, kRefused };

  // Takes one handshake byte; true once the handshake is over (either way).
  bool TakeHandshakeByte(uint8_t byte);
  void Finish();
  void Refuse(const std::string& reason);

  Stage stage_ = Stage::kAwaited;
  std::string handshake_;
  int nuls_ = 0;
  LineFacts facts_;
};

}  // namespace pc
