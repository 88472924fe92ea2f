// UTF-8 as a pure transform over the codec.
#include "pc/shapers/utf8_shaper.h"

namespace pc {

void Utf8Shaper::Receive(const uint8_t* bytes, size_t count, std::vector<uint8_t>& toDoor,
                         std::vector<uint8_t>& /*toFar*/) {
  for (size_t i = 0; i < count; ++i) decoder_.Take(bytes[i], toDoor);
}

void Utf8Shaper::Send(uint8_t byte, std::vector<uint8_t>& toFar) { AppendUtf8OfCp437(byte, toFar); }

}  // namespace pc
