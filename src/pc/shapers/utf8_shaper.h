// The UTF-8 shaper: for a caller whose terminal speaks UTF-8, the door's CP437
// bytes go out as UTF-8 and the caller's UTF-8 comes in as CP437 (see
// utf8_codec.h).
#pragma once

#include "pc/line/line_shaper.h"
#include "pc/shapers/utf8_codec.h"

namespace pc {

class Utf8Shaper : public LineShaper {
 public:
  void Receive(const uint8_t* bytes, size_t count, std::vector<uint8_t>& toDoor,
               std::vector<uint8_t>& toFar) override;
  void Send(uint8_t byte, std::vector<uint8_t>& toFar) override;

 private:
  Utf8Decoder decoder_;
};

}  // namespace pc
