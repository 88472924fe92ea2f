// Little-endian 16-bit numbers.
#include "text/little_endian.h"

namespace text {

int16_t Int16At(const char* bytes) {
  // Through uint8_t, so a low byte of 0x80 or more is not sign-extended over the high one: FE FF
  // gives -2.
  uint16_t low = static_cast<uint8_t>(bytes[0]);
  uint16_t high = static_cast<uint8_t>(bytes[1]);
  return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

void PutInt16(std::string& bytes, int16_t value) {
  uint16_t bits = static_cast<uint16_t>(value);
  bytes.push_back(static_cast<char>(bits & 0xFF));
  bytes.push_back(static_cast<char>(bits >> 8));
}

}  // namespace text
