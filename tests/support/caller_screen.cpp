// The caller's terminal on libvterm.
#include "support/caller_screen.h"

#include <vterm.h>

#include <string>
#include <utility>

#include "pc/shapers/cp437.h"
#include "pc/shapers/utf8_codec.h"

namespace {

// ANSI colour numbers (red = 1, blue = 4) to the PC's (blue = 1, red = 4).
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A colour as a PC colour number 0-15; fallback for the terminal's default.
int PcColour(const VTermColor& colour, int fallback) {
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return fallback;
  int index = colour.indexed.idx;
  if (index < 16) return kAnsiToPc[index & 7] | (index & 8);
  return fallback;
}

}  // namespace

CallerScreen::CallerScreen(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

CallerScreen::~CallerScreen() { vterm_free(vt_); }

void CallerScreen::Feed(std::string_view cp437) {
  std::string utf8;
  for (char c : cp437) {
    auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F)
      utf8 += c;
    else
      utf8 += pc::Utf8Of(pc::Cp437ToUnicode(byte));
  }
  FeedUtf8(utf8);
}

void CallerScreen::FeedUtf8(std::string_view utf8) {
  size_t start = 0;
  for (size_t i = 0; i + 2 < utf8.size(); ++i) {
    if (utf8[i] != '\x1b' || utf8[i + 1] != '[' || (utf8[i + 2] != 's' && utf8[i + 2] != 'u')) continue;
    WriteToTerminal(utf8.substr(start, i - start));
    if (utf8[i + 2] == 's') {
      Cursor(savedRow_, savedCol_);
    } else if (savedRow_ > 0) {
      std::string position = "\x1b[" + std::to_string(savedRow_) + ";" + std::to_string(savedCol_) + "H";
      WriteToTerminal(position);
    }
    start = i + 3;
    i += 2;
  }
  WriteToTerminal(utf8.substr(start));
}

void CallerScreen::WriteToTerminal(std::string_view utf8) {
  vterm_input_write(vt_, utf8.data(), utf8.size());
  vterm_screen_flush_damage(screen_);
}

char32_t CallerScreen::Char(int row, int col) const {
  if (row < 1 || row > rows_ || col < 1 || col > cols_) return U' ';
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

std::string CallerScreen::Text(int row, int col, int length) const {
  std::string text;
  for (int c = col; c < col + length && c <= cols_; ++c) text += static_cast<char>(pc::UnicodeToCp437(Char(row, c)));
  return text;
}

std::string CallerScreen::Row(int row) const { return Text(row, 1, cols_); }

bool CallerScreen::Shows(const std::string& text) const {
  for (int row = 1; row <= rows_; ++row)
    if (Row(row).find(text) != std::string::npos) return true;
  return false;
}

uint8_t CallerScreen::Attr(int row, int col) const {
  if (row < 1 || row > rows_ || col < 1 || col > cols_) return 0x07;
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  int fg = PcColour(cell.fg, 7);
  int bg = PcColour(cell.bg, 0) & 7;
  if (cell.attrs.reverse) std::swap(fg, bg);
  if (cell.attrs.bold) fg |= 8;
  int attr = (bg & 7) << 4 | (fg & 15);
  if (cell.attrs.blink) attr |= 0x80;
  return static_cast<uint8_t>(attr);
}

void CallerScreen::Cursor(int& row, int& col) const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  row = pos.row + 1;
  col = pos.col + 1;
}
