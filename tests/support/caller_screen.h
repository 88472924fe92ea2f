// CallerScreen: the caller's terminal, for asserting what a caller sees.
//
// Feed it the bytes the caller received (CP437, as pc::TestMachine::CallerReceived
// gives them); the bytes go through libvterm, an ANSI terminal, and the screen can
// be read back by row and column (both from 1), as characters and as PC colour
// attributes (foreground in bits 0-2, bright in bit 3, background in bits 4-6,
// blink in bit 7). ESC [ s and ESC [ u save and restore the cursor as ANSI.SYS
// and BBS terminals do (libvterm itself does not know them).
//
// Example:
//   CallerScreen screen;
//   screen.Feed(machine.CallerReceived());
//   EXPECT_EQ(screen.Text(5, 12, 5), "Hello");
//   EXPECT_EQ(screen.Attr(5, 12), 0x0E);  // bright yellow on black
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

class CallerScreen {
 public:
  explicit CallerScreen(int rows = 25, int cols = 80);
  ~CallerScreen();
  CallerScreen(const CallerScreen&) = delete;
  CallerScreen& operator=(const CallerScreen&) = delete;

  // Bytes in code page 437; control bytes keep their meaning.
  void Feed(std::string_view cp437);
  // Bytes already in UTF-8 (a host terminal's output).
  void FeedUtf8(std::string_view utf8);

  // The character shown at a cell (a blank for an empty one).
  char32_t Char(int row, int col) const;
  // The characters of a stretch of a row as CP437 bytes ('?' for any other).
  std::string Text(int row, int col, int length) const;
  std::string Row(int row) const;
  // True when text stands on one of the rows.
  bool Shows(const std::string& text) const;
  // The cell's colours as a PC attribute, reverse video applied.
  uint8_t Attr(int row, int col) const;
  // The cursor, from 1.
  void Cursor(int& row, int& col) const;

 private:
  void WriteToTerminal(std::string_view utf8);

  VTerm* vt_;
  int savedRow_ = 0;
  int savedCol_ = 0;
  VTermScreen* screen_;
  int rows_;
  int cols_;
};
