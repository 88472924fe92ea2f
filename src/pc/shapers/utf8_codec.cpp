// UTF-8 for callers whose terminals do not speak CP437.
#include "pc/shapers/utf8_codec.h"

#include "pc/shapers/cp437.h"
#include "text/control_marks.h"

namespace pc {
namespace {

constexpr uint8_t kUnknown = '?';

// Bytes the line carries as themselves: ASCII controls, DEL and printable ASCII.
bool PassesAsItself(uint8_t byte) { return byte < 0x80; }

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The CP437 byte for a character from the caller. Glyphs that CP437 keeps in the
// control range (a smiley is 0x01, a note 0x0D) would arrive as control keys, so
// they count as missing too.
uint8_t Cp437ForCharacter(char32_t ch) {
  uint8_t byte = UnicodeToCp437(ch);
  return byte < 0x80 ? kUnknown : byte;
}

}  // namespace

std::string Utf8Of(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

std::string ShownUtf8OfCp437(std::string_view text) {
  std::string out;
  for (char ch : text) {
    uint8_t byte = static_cast<uint8_t>(ch);
    out += text::IsControlByte(ch) ? std::string(1, '?') : Utf8Of(Cp437ToUnicode(byte));
  }
  return out;
}

void AppendUtf8OfCp437(uint8_t byte, std::vector<uint8_t>& out) {
  if (PassesAsItself(byte)) {
    out.push_back(byte);
    return;
  }
  const std::string utf8 = Utf8Of(Cp437ToUnicode(byte));
  out.insert(out.end(), utf8.begin(), utf8.end());
}

void Utf8Decoder::Take(uint8_t byte, std::vector<uint8_t>& out) {
  if (needed_ == 0) {
    Start(byte, out);
    return;
  }
  if (!IsContinuation(byte)) {
    needed_ = 0;
    out.push_back(kUnknown);
    Start(byte, out);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--needed_ == 0) Finish(out);
}

// The first byte of a character: ASCII at once, a lead byte opens a sequence,
// anything else (a stray continuation, 0xC0, 0xC1, 0xF5-0xFF) is "?".
void Utf8Decoder::Start(uint8_t byte, std::vector<uint8_t>& out) {
  if (PassesAsItself(byte)) {
    out.push_back(byte);
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    Open(byte & 0x1F, 0x80, 1);
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    Open(byte & 0x0F, 0x800, 2);
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    Open(byte & 0x07, 0x10000, 3);
  } else {
    out.push_back(kUnknown);
  }
}

void Utf8Decoder::Open(char32_t leadBits, char32_t lowest, int continuations) {
  codePoint_ = leadBits;
  lowest_ = lowest;
  needed_ = continuations;
}

// A complete sequence: overlong forms, surrogates and code points past Unicode
// are malformed.
void Utf8Decoder::Finish(std::vector<uint8_t>& out) {
  bool malformed = codePoint_ < lowest_ || codePoint_ > 0x10FFFF ||
                   (codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF);
  out.push_back(malformed ? kUnknown : Cp437ForCharacter(codePoint_));
}

}  // namespace pc
