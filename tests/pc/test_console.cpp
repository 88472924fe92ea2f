// The console's ANSI interpreter and the BIOS video services, seen in video memory.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pc/services/console.h"
#include "support/test_machine.h"
#include "pc/services/video.h"

namespace {

void Print(std::string_view text) {
  for (char ch : text) pc::DosConsoleOut(static_cast<uint8_t>(ch));
}

struct Position {
  int row;
  int col;
};

Position CursorOf(const pc::TestMachine& machine) {
  Position p{};
  machine.Cursor(p.row, p.col);
  return p;
}

// One sequence, printed on a fresh screen with the cursor at row 10, column 20:
// where the cursor ends and what the cell at (row, col) holds afterwards.
struct SequenceCase {
  const char* name;
  std::string bytes;
  int cursorRow, cursorCol;
  int row, col;
  char ch;
  uint8_t attr;
};

class AnsiSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(AnsiSequence, LeavesCursorAndCell) {
  const SequenceCase& c = GetParam();
  pc::TestMachine machine;
  pc::BiosSetCursor(9, 19);
  Print(c.bytes);
  Position p = CursorOf(machine);
  EXPECT_EQ(p.row, c.cursorRow);
  EXPECT_EQ(p.col, c.cursorCol);
  EXPECT_EQ(static_cast<char>(machine.At(c.row, c.col).ch), c.ch);
  EXPECT_EQ(machine.Attr(c.row, c.col), c.attr);
}

const SequenceCase kSequences[] = {
    {"PlainText", "ab", 10, 22, 10, 21, 'b', 0x07},
    {"CarriageReturn", "ab\r", 10, 1, 10, 20, 'a', 0x07},
    {"LineFeedKeepsTheColumn", "a\n", 11, 21, 10, 20, 'a', 0x07},
    {"BackspaceMovesWithoutErasing", "ab\b", 10, 21, 10, 21, 'b', 0x07},
    {"BackspaceStopsAtColumnOne", "\r\b\b", 10, 1, 10, 1, ' ', 0x07},
    {"BellShowsNothing", "\a", 10, 20, 10, 20, ' ', 0x07},
    {"Tab", "\tx", 10, 26, 10, 25, 'x', 0x07},
    {"ControlBytesAreGlyphs", "\x01\x0c", 10, 22, 10, 21, '\x0c', 0x07},
    {"PositionH", "\x1b[5;12Hx", 5, 13, 5, 12, 'x', 0x07},
    {"PositionF", "\x1b[3;4fx", 3, 5, 3, 4, 'x', 0x07},
    {"PositionDefaultsToHome", "\x1b[Hx", 1, 2, 1, 1, 'x', 0x07},
    {"PositionRowOnly", "\x1b[7Hx", 7, 2, 7, 1, 'x', 0x07},
    {"PositionColumnOnly", "\x1b[;9Hx", 1, 10, 1, 9, 'x', 0x07},
    {"PositionClampedToTheScreen", "\x1b[99;200Hx", 25, 1, 24, 80, 'x', 0x07},
    {"Up", "\x1b[3A", 7, 20, 1, 1, ' ', 0x07},
    {"UpStopsAtTheTop", "\x1b[30A", 1, 20, 1, 1, ' ', 0x07},
    {"Down", "\x1b[B", 11, 20, 1, 1, ' ', 0x07},
    {"DownStopsAtTheBottom", "\x1b[40B", 25, 20, 1, 1, ' ', 0x07},
    {"Right", "\x1b[5C", 10, 25, 1, 1, ' ', 0x07},
    {"RightStopsAtTheEdge", "\x1b[99C", 10, 80, 1, 1, ' ', 0x07},
    {"Left", "\x1b[32D", 10, 1, 1, 1, ' ', 0x07},
    {"SaveAndRestore", "\x1b[s\x1b[1;1Hzz\x1b[uy", 10, 21, 10, 20, 'y', 0x07},
    {"BoldYellow", "\x1b[0;1;33mx", 10, 21, 10, 20, 'x', 0x0E},
    {"RedOnBlue", "\x1b[31;44mx", 10, 21, 10, 20, 'x', 0x14},
    {"BrightWhite", "\x1b[0;1;37mx", 10, 21, 10, 20, 'x', 0x0F},
    {"Blink", "\x1b[5;32mx", 10, 21, 10, 20, 'x', 0x82},
    {"Reverse", "\x1b[7mx", 10, 21, 10, 20, 'x', 0x70},
    {"Concealed", "\x1b[8;31;42mx", 10, 21, 10, 20, 'x', 0x22},
    {"ResetByEmptyM", "\x1b[1;31m\x1b[mx", 10, 21, 10, 20, 'x', 0x07},
    {"CyanMagentaBlue", "\x1b[36;45mx", 10, 21, 10, 20, 'x', 0x53},
    {"UnknownSequenceChangesNothing", "\x1b[5zx", 10, 21, 10, 20, 'x', 0x07},
    {"PrivateModeIgnored", "\x1b[?7hx", 10, 21, 10, 20, 'x', 0x07},
    {"EscapeWithoutBracketIsDropped", "\x1bQx", 10, 22, 10, 20, 'Q', 0x07},
    {"NewlineBreaksASequence", "\x1b[3\nx", 11, 21, 11, 20, 'x', 0x07},
    {"HugeNumbersAreSafe", "\x1b[99999999999;99999999999Hx", 25, 1, 24, 80, 'x', 0x07},
    {"ManyParametersAreSafe", "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;31mx", 10, 21, 10, 20, 'x',
     0x0F},  // parameters past the sixteenth are dropped
};

INSTANTIATE_TEST_SUITE_P(Console, AnsiSequence, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Console, WrapsAtColumnEighty) {
  pc::TestMachine machine;
  pc::BiosSetCursor(22, 78);
  Print("abc");
  EXPECT_EQ(machine.Text(23, 79, 2), "ab");
  EXPECT_EQ(machine.Text(24, 1, 1), "c");
  Position p = CursorOf(machine);
  EXPECT_EQ(p.row, 24);
  EXPECT_EQ(p.col, 2);
}

TEST(Console, WritingTheLastCellOfARowMovesToTheNextAtOnce) {
  pc::TestMachine machine;
  pc::BiosSetCursor(22, 79);
  Print("x");
  Position p = CursorOf(machine);
  EXPECT_EQ(p.row, 24);
  EXPECT_EQ(p.col, 1);
}

TEST(Console, LineFeedOnTheLastRowScrollsTheWholeScreen) {
  pc::TestMachine machine;
  Print("\x1b[1;1Htop\x1b[25;1H\x1b[44mbottom\n");
  EXPECT_EQ(machine.Text(1, 1, 3), "   ");
  EXPECT_EQ(machine.Text(24, 1, 6), "bottom");
  EXPECT_EQ(machine.Text(25, 1, 6), "      ");
  EXPECT_EQ(machine.Attr(25, 1), 0x17);  // the new line takes the current colours
  Position p = CursorOf(machine);
  EXPECT_EQ(p.row, 25);
  EXPECT_EQ(p.col, 7);
}

TEST(Console, WrappingOffTheLastCellScrolls) {
  pc::TestMachine machine;
  Print("\x1b[2;1Hsecond\x1b[25;80Hz");
  EXPECT_EQ(machine.Text(1, 1, 6), "second");
  EXPECT_EQ(machine.Text(24, 80, 1), "z");
  Position p = CursorOf(machine);
  EXPECT_EQ(p.row, 25);
  EXPECT_EQ(p.col, 1);
}

TEST(Console, ClearScreenUsesTheCurrentColoursAndHomes) {
  pc::TestMachine machine;
  Print("\x1b[10;10Hhello\x1b[0;44m\x1b[2J");
  EXPECT_EQ(machine.Row(10), std::string(80, ' '));
  EXPECT_EQ(machine.Attr(25, 80), 0x17);
  Position p = CursorOf(machine);
  EXPECT_EQ(p.row, 1);
  EXPECT_EQ(p.col, 1);
}

TEST(Console, EraseToEndOfLineWithTheCurrentAttribute) {
  pc::TestMachine machine;
  Print("\x1b[3;1H0123456789\x1b[3;5H\x1b[0;1;31;42m\x1b[K");
  EXPECT_EQ(machine.Text(3, 1, 6), "0123  ");
  EXPECT_EQ(machine.Attr(3, 4), 0x07);
  EXPECT_EQ(machine.Attr(3, 5), 0x2C);
  EXPECT_EQ(machine.Attr(3, 80), 0x2C);
  EXPECT_EQ(machine.Text(4, 1, 1), " ");
  Position p = CursorOf(machine);
  EXPECT_EQ(p.col, 5);
}

TEST(Console, BrokenSequencesLeaveTheScreenAlone) {
  pc::TestMachine machine;
  Print("\x1b[1;1Hkeep");
  Print("\x1b\x1b[");
  Print("\x1b[;;;;");
  Print("\x1b[\x7f");
  Print("\x1b[1;1H");
  EXPECT_EQ(machine.Text(1, 1, 4), "keep");
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(machine.Row(row), std::string(80, ' ')) << row;
}

TEST(Video, ScrollUpMovesTheWindowAndBlanksWithTheAttribute) {
  pc::TestMachine machine;
  Print("\x1b[1;1Hone\x1b[2;1Htwo\x1b[3;1Hthree\x1b[24;1Hstatus");
  pc::BiosScrollUp(1, 0, 0, 22, 79, 0x1F);
  EXPECT_EQ(machine.Text(1, 1, 3), "two");
  EXPECT_EQ(machine.Text(2, 1, 5), "three");
  EXPECT_EQ(machine.Text(23, 1, 3), "   ");
  EXPECT_EQ(machine.Attr(23, 40), 0x1F);
  EXPECT_EQ(machine.Text(24, 1, 6), "status");
}

TEST(Video, ScrollWithCountZeroClearsTheWindowOnly) {
  pc::TestMachine machine;
  Print("\x1b[5;5Habcdef");
  pc::BiosScrollUp(0, 4, 5, 4, 6, 0x70);
  EXPECT_EQ(machine.Text(5, 5, 6), "a  def");
  EXPECT_EQ(machine.Attr(5, 6), 0x70);
  EXPECT_EQ(machine.Attr(5, 8), 0x07);
}

TEST(Video, WriteCharOnlyKeepsTheAttributeAndTheCursor) {
  pc::TestMachine machine;
  Print("\x1b[0;1;32m\x1b[24;75Hxx\x1b[24;75H");
  pc::BiosWriteCharOnly('1');
  EXPECT_EQ(machine.Text(24, 75, 2), "1x");
  EXPECT_EQ(machine.Attr(24, 75), 0x0A);
  Position p = CursorOf(machine);
  EXPECT_EQ(p.row, 24);
  EXPECT_EQ(p.col, 75);
}

TEST(Video, TeletypeWrapsAndScrolls) {
  pc::TestMachine machine;
  pc::BiosSetCursor(24, 79);
  pc::BiosTeletype('q');
  EXPECT_EQ(machine.Text(24, 80, 1), "q");
  Position p = CursorOf(machine);
  EXPECT_EQ(p.row, 25);
  EXPECT_EQ(p.col, 1);
  pc::BiosTeletype('\r');
  pc::BiosTeletype('\n');
  EXPECT_EQ(machine.Text(23, 80, 1), "q");
}

TEST(Video, CursorShapeAndMode) {
  pc::TestMachine machine;
  EXPECT_EQ(pc::BiosVideoMode(), 3);
  pc::BiosSetCursorShape(0x2000);
  EXPECT_EQ(machine.CursorShape(), 0x2000);
  EXPECT_EQ(pc::BiosGetCursorShape(), 0x2000);
}

}  // namespace
