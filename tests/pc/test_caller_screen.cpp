// CallerScreen renders what a caller receives; the local console shows the same.
#include <gtest/gtest.h>

#include <string>

#include "pc/services/console.h"
#include "support/test_machine.h"
#include "support/caller_screen.h"

namespace {

TEST(CallerScreen, ShowsTextColoursAndCp437Glyphs) {
  CallerScreen screen;
  screen.Feed("\x1b[2J\x1b[5;10H\x1b[0;1;33mHi\x1b[0;31;44m\xC9\xCD\x1b[7mR");
  EXPECT_EQ(screen.Text(5, 10, 5), "Hi\xC9\xCDR");
  EXPECT_EQ(screen.Char(5, 12), U'╔');
  EXPECT_EQ(screen.Attr(5, 10), 0x0E);
  EXPECT_EQ(screen.Attr(5, 12), 0x14);
  EXPECT_EQ(screen.Attr(5, 14), 0x41);
  int row = 0, col = 0;
  screen.Cursor(row, col);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(col, 15);
}

// The sysop sees what the caller sees: the same bytes through the local console
// and through a real ANSI terminal give the same cells.
TEST(CallerScreen, TheLocalConsoleAgreesWithAnAnsiTerminal) {
  const std::string samples[] = {
      "\x1b[2J\x1b[1;1H\x1b[0;1;37mScore: \x1b[0;32m120\r\n\x1b[1;31mBust!\x1b[0m",
      "\x1b[10;5H\x1b[44;33mabc\x1b[3D\x1b[1mX\x1b[K\x1b[12;1Hline\x1b[s\x1b[1;70Hright\x1b[u!",
      "\x1b[3;3Hone\r\ntwo\x08\x08XY\n\x1b[5Cz\x1b[A\x1b[Bq\x1b[0;5;36;41mblink",
      "\x1b[20;1H\xB0\xB1\xB2\xDB \xAE\xAF\xF9 \x1b[0;1;30mdark\x1b[0;7mrev",
  };
  for (const std::string& bytes : samples) {
    pc::TestMachine machine;
    CallerScreen caller;
    for (char ch : bytes) pc::DosConsoleOut(static_cast<uint8_t>(ch));
    caller.Feed(bytes);
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(machine.Row(row), caller.Row(row)) << "row " << row << " of " << bytes;
      for (int col = 1; col <= 80; ++col) {
        if (machine.At(row, col).ch == ' ') continue;
        EXPECT_EQ(machine.Attr(row, col), caller.Attr(row, col)) << row << "," << col << " of " << bytes;
      }
    }
    int localRow = 0, localCol = 0, row = 0, col = 0;
    machine.Cursor(localRow, localCol);
    caller.Cursor(row, col);
    EXPECT_EQ(localRow, row);
    EXPECT_EQ(localCol, col);
  }
}

}  // namespace
