// CP437 to UTF-8 and back, without any I/O.
//
// Going out, a printable CP437 byte becomes its glyph's character in UTF-8 (the
// same table the sysop's screen is drawn with); the control range 0-31 and 127
// (CR, LF, BS, BEL, ESC, ...) is sent as itself, so ANSI sequences pass unchanged.
// Coming in, each character becomes its CP437 byte; a character CP437 has no
// printable glyph for, and each malformed sequence, becomes "?".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// The UTF-8 form of a character.
std::string Utf8Of(char32_t ch);

// A text of CP437 bytes as UTF-8 for the sysop to read (a listing, a log):
// each byte as its glyph's character, a control character (below 32, or 127)
// as "?", so that the text never carries one to a terminal or into a field.
std::string ShownUtf8OfCp437(std::string_view text);

// Appends the UTF-8 form of a CP437 byte.
void AppendUtf8OfCp437(uint8_t byte, std::vector<uint8_t>& out);

// Turns a stream of UTF-8 bytes into CP437 bytes; a character split between two
// calls is decoded when its last byte comes.
class Utf8Decoder {
 public:
  // Decodes one byte: appends nothing while a character is incomplete, one byte
  // when it completes, and two when a broken sequence ends at a byte that starts
  // something new ("?" for the broken one, then the new byte's own result).
  void Take(uint8_t byte, std::vector<uint8_t>& out);

  // Whether part of a character is waiting for its remaining bytes.
  bool Pending() const { return needed_ > 0; }

 private:
  void Start(uint8_t byte, std::vector<uint8_t>& out);
  void Open(char32_t leadBits, char32_t lowest, int continuations);
  void Finish(std::vector<uint8_t>& out);

  char32_t codePoint_ = 0;
  char32_t lowest_ = 0;  // the least code point that needs this many bytes
  int needed_ = 0;       // continuation bytes still to come
};

}  // namespace pc
