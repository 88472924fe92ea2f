// Taking the rlogin handshake off the line.
#include "pc/shapers/rlogin_shaper.h"

#include <vector>

#include "text/control_marks.h"

namespace pc {
namespace {

constexpr int kHandshakeNuls = 4;  // before the client user, after it, after the server user, at the end

// The handshake's fields between its NULs (the leading NUL dropped).
std::vector<std::string> Fields(const std::string& handshake) {
  std::vector<std::string> fields(1);
  for (size_t i = 1; i + 1 < handshake.size(); ++i) {
    if (handshake[i] == '\0') {
      fields.emplace_back();
    } else {
      fields.back() += handshake[i];
    }
  }
  return fields;
}

bool IsDigits(const std::string& text) {
  for (char ch : text)
    if (ch < '0' || ch > '9') return false;
  return true;
}

}  // namespace

RloginShaper::RloginShaper() { facts_["rlogin.handshake"] = "awaited"; }

// The handshake's bytes stay on this side; whatever follows it in the same read
// goes on to the door. Once refused, nothing more reaches the door.
void RloginShaper::Receive(const uint8_t* bytes, size_t count, std::vector<uint8_t>& toDoor,
                           std::vector<uint8_t>& /*toFar*/) {
  size_t i = 0;
  while (stage_ == Stage::kAwaited && i < count) TakeHandshakeByte(bytes[i++]);
  if (stage_ != Stage::kReceived) return;
  toDoor.insert(toDoor.end(), bytes + i, bytes + count);
}

bool RloginShaper::TakeHandshakeByte(uint8_t byte) {
  if (handshake_.empty() && byte != 0) {
    Refuse("the handshake does not begin with a NUL");
    return true;
  }
  handshake_.push_back(static_cast<char>(byte));
  if (byte == 0) ++nuls_;
  if (nuls_ == kHandshakeNuls) {
    Finish();
    return true;
  }
  if (handshake_.size() >= kMostHandshakeBytes) {
    Refuse("the handshake is longer than 512 bytes");
    return true;
  }
  return false;
}

void RloginShaper::Finish() {
  std::vector<std::string> fields = Fields(handshake_);
  const std::string& terminal = fields[2];
  for (const std::string& field : fields) {
    if (text::HasControlCharacters(field)) {
      Refuse("the handshake holds a control character");
      return;
    }
  }
  size_t slash = terminal.find('/');
  std::string speed = slash == std::string::npos ? "" : terminal.substr(slash + 1);
  if (!IsDigits(speed) || speed.size() > 9) {
    Refuse("the handshake's terminal speed is not a number");
    return;
  }
  stage_ = Stage::kReceived;
  facts_["rlogin.handshake"] = "received";
  facts_["rlogin.client_user"] = fields[0];
  facts_["rlogin.server_user"] = fields[1];
  facts_["rlogin.terminal"] = terminal.substr(0, slash);
  facts_["rlogin.speed"] = speed;
}

void RloginShaper::Refuse(const std::string& reason) {
  stage_ = Stage::kRefused;
  facts_["rlogin.handshake"] = "refused";
  facts_["rlogin.error"] = reason;
}

}  // namespace pc
