// The local screen read out as text, and written to by the PC itself.
#include "pc/screen_text.h"

#include "pc/cp437.h"

namespace pc {
namespace {

constexpr int kTextRows = 23;

// Appends a character to a UTF-8 text.
void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

}  // namespace

std::string ScreenRowText(const VideoMemory& screen, int row) {
  std::string text;
  for (int col = 0; col < kScreenCols; ++col) AppendUtf8(text, Cp437ToUnicode(screen.cells[row][col].ch));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void ReportScreen(const VideoMemory& screen, std::FILE* to) {
  std::fputs("zorbella: the door ended with a failure; its local screen read:\n", to);
  for (int row = 0; row < kTextRows; ++row) {
    std::string text = ScreenRowText(screen, row);
    if (!text.empty()) std::fprintf(to, "  %s\n", text.c_str());
  }
  std::fflush(to);
}

void WriteLinesOnScreen(VideoMemory& screen, AnsiConsole& console, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    for (char ch : line + "\r\n") console.Write(screen, static_cast<uint8_t>(ch));
  }
  if (!lines.empty()) screen.dirty = true;
}

}  // namespace pc
