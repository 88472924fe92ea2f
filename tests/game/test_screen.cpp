// The game screen: messages centred in their field, the prompt line and the
// board.
#include <gtest/gtest.h>

#include <string>

#include "door/console/output.h"
#include "door/session.h"
#include "game/screen.h"
#include "game_fixture.h"

namespace {

using ScreenTest = GameFixture;

TEST_F(ScreenTest, MessagesAreCentredInTheirThirtyEightColumns) {
  struct Case { int length; int lead; };
  for (Case c : {Case{38, 0}, Case{37, 0}, Case{36, 1}, Case{20, 9}, Case{0, 19}}) {
    std::string text(c.length, 'x');
    RunDoor([&] { ShowMessage(18, text); });
    std::string expected = std::string(c.lead, ' ') + text;
    expected.resize(38, ' ');
    EXPECT_EQ(At(18, 7, 38), expected) << c.length;
    EXPECT_EQ(At(18, 45, 1), " ");
  }
}

TEST_F(ScreenTest, EachMessageRowHasItsColour) {
  RunDoor([] {
    ShowMessage(17, "green");
    ShowMessage(18, "cyan");
    ShowMessage(19, "red");
  });
  EXPECT_EQ(AttrAt(17, 25), 0x0A);
  EXPECT_EQ(AttrAt(18, 25), 0x0B);
  EXPECT_EQ(AttrAt(19, 25), 0x0C);
}

TEST_F(ScreenTest, ClearMessagesBlanksTheLinesInsideTheBox) {
  RunDoor([] {
    DrawBoard();
    ShowMessage(17, std::string(38, 'a'));
    ShowMessage(18, std::string(38, 'b'));
    ShowMessage(19, std::string(38, 'c'));
    ClearMessages(17, 3, 45, 38);
  });
  for (int row = 17; row <= 19; ++row) {
    EXPECT_EQ(At(row, 7, 38), std::string(38, ' ')) << row;
    EXPECT_EQ(At(row, 6, 1), "\xb3");
    EXPECT_EQ(At(row, 45, 1), "\xb3");
  }
  EXPECT_EQ(At(16, 6, 40), "\xda" + std::string(38, '\xc4') + "\xbf");
  EXPECT_EQ(At(20, 6, 40), "\xc0" + std::string(38, '\xc4') + "\xd9");
}

TEST_F(ScreenTest, BoardAndTitleBar) {
  RunDoor([] {
    DrawTitleBar();
    DrawBoard();
  });
  EXPECT_EQ(At(1, 5, 30), std::string(10, '\xb0') + std::string(10, '\xb1') + std::string(10, '\xb2'));
  EXPECT_EQ(At(1, 35, 10), " ZORBELLA ");
  EXPECT_EQ(At(1, 45, 30), std::string(10, '\xb2') + std::string(10, '\xb1') + std::string(10, '\xb0'));
  EXPECT_EQ(At(4, 3, 74), " Rnd    1st    Rolls    Pts    Tot      Rnd    1st    Rolls    Pts    Tot ");
  EXPECT_EQ(AttrAt(4, 3), 0x70);
  for (int row = 5; row <= 15; ++row) {
    EXPECT_EQ(At(row, 3, 74), std::string(74, ' '));
    EXPECT_EQ(AttrAt(row, 3), kAttrSheetPlain);
    EXPECT_EQ(AttrAt(row, 76), kAttrSheetPlain);
  }
  EXPECT_EQ(AttrAt(5, 2), 0x07);
  EXPECT_EQ(AttrAt(16, 6), 0x03);  // the message box in cyan
  EXPECT_EQ(At(16, 52, 9), std::string(9, '\xdc'));
  EXPECT_EQ(At(17, 53, 7), std::string(7, ' '));  // no face before the first roll
}

TEST_F(ScreenTest, PromptLineStartsWithTheMinutesLeft) {
  struct Case { int16_t minutes; const char* start; int16_t col; };
  for (Case c : {Case{120, "<120> ", 7}, Case{45, "<45> ", 6}, Case{5, "<5> ", 5}}) {
    DoorSession.MinutesLeft = c.minutes;
    RunDoor([] {
      DoorPrintAt(22, 1, std::string(80, 'z'));
      StartPromptLine();
    });
    EXPECT_EQ(machine.Row(22), c.start + std::string(80 - std::string(c.start).size(), ' '));
    EXPECT_EQ(promptCol, c.col);
    EXPECT_EQ(AttrAt(22, 1), 0x0C);
  }
}

}  // namespace
