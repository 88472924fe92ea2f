// The local screen read out as text, and written to by the PC itself.
#include "pc/services/screen_text.h"

#include "pc/shapers/cp437.h"
#include "pc/shapers/utf8_codec.h"

namespace pc {
namespace {

constexpr int kTextRows = 23;

}  // namespace

std::string ScreenRowText(const VideoMemory& screen, int row) {
  std::string text;
  for (int col = 0; col < kScreenCols; ++col) text += Utf8Of(Cp437ToUnicode(screen.cells[row][col].ch));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> ScreenReportLines(const VideoMemory& screen) {
  std::vector<std::string> lines;
  for (int row = 0; row < kTextRows; ++row) {
    std::string text = ScreenRowText(screen, row);
    if (!text.empty()) lines.push_back(text);
  }
  return lines;
}

void WriteLinesOnScreen(VideoMemory& screen, AnsiConsole& console, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    for (char ch : line + "\r\n") console.Write(screen, static_cast<uint8_t>(ch));
  }
  if (!lines.empty()) screen.dirty = true;
}

}  // namespace pc
