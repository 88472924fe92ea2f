// Code page 437 as the PC's character generator draws it, and back.
#include "pc/shapers/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pc {
namespace {

// The glyph of every byte. NUL shows as a blank, as it does on the PC's screen.
constexpr char32_t kGlyphs[256] = {
    // 0x00
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    // 0x10
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 0x20
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    // 0x30
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    // 0x40
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    // 0x50
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    // 0x60
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    // 0x70
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 0x80
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    // 0x90
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    // 0xA0
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    // 0xB0
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    // 0xC0
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    // 0xD0
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // 0xE0
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    // 0xF0
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// Characters that look the same as a CP437 glyph but have a code point of their own.
constexpr std::pair<char32_t, uint8_t> kLookAlikes[] = {
    {U'β', 0xE1},       // Greek beta, drawn as the sharp s
    {U'μ', 0xE6},       // Greek mu, drawn as the micro sign
    {U'\u2126', 0xEA},  // ohm sign
    {U'∑', 0xE4},       // n-ary sum
    {U'∈', 0xEE},       // element of
};

using ReverseTable = std::array<std::pair<char32_t, uint8_t>, 255 + std::size(kLookAlikes)>;

// Every glyph with its byte, sorted by code point. NUL is left out so that a blank
// maps back to 0x20.
ReverseTable BuildReverseTable() {
  ReverseTable table{};
  size_t n = 0;
  for (int byte = 1; byte < 256; ++byte) table[n++] = {kGlyphs[byte], static_cast<uint8_t>(byte)};
  for (const auto& alike : kLookAlikes) table[n++] = alike;
  std::sort(table.begin(), table.end());
  return table;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) { return kGlyphs[byte]; }

uint8_t UnicodeToCp437(char32_t ch) {
  static const ReverseTable table = BuildReverseTable();
  auto it = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, uint8_t>{ch, 0});
  if (it == table.end() || it->first != ch) return '?';
  return it->second;
}

}  // namespace pc
