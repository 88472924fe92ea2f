// The dice: the roll draws both faces, a face replaces the last one entirely,
// the three colour schemes, the side bars for callers without ANSI, the odds.
#include <gtest/gtest.h>

#include "door/session.h"
#include "game/dice.h"
#include "game_fixture.h"

namespace {

using DiceTest = GameFixture;

TEST(OddsText, ReadsAsASentenceForEveryTotal) {
  struct Case { int16_t total; const char* text; };
  for (Case c : {Case{2, "Chance of rolling a 2 is 1 in 36"}, Case{7, "Chance of rolling a 7 is 1 in 6"},
                 Case{8, "Chance of rolling an 8 is 1 in 7.2"}, Case{11, "Chance of rolling an 11 is 1 in 18"},
                 Case{12, "Chance of rolling a 12 is 1 in 36"}, Case{5, "Chance of rolling a 5 is 1 in 9"},
                 Case{10, "Chance of rolling a 10 is 1 in 12"}, Case{1, "Chance of rolling a"},
                 Case{13, "Chance of rolling a"}}) {
    EXPECT_EQ(OddsText(c.total), c.text) << c.total;
  }
}

TEST_F(DiceTest, RollDrawsBothFacesAndReturnsTheTotal) {
  Roll(3, 5);
  int16_t total = 0;
  RunDoor([&] { total = RollDice(); });
  EXPECT_EQ(total, 8);
  EXPECT_EQ(Dice[0], 3);
  EXPECT_EQ(Dice[1], 5);
  EXPECT_EQ(At(17, 53, 7), "O      ");
  EXPECT_EQ(At(18, 53, 7), "   O   ");
  EXPECT_EQ(At(19, 53, 7), "      O");
  EXPECT_EQ(At(17, 66, 7), "O     O");
  EXPECT_EQ(At(18, 66, 7), "   O   ");
  EXPECT_EQ(At(19, 66, 7), "O     O");
  EXPECT_EQ(AttrAt(18, 56), 0x70);  // black on white, scheme 0
}

TEST_F(DiceTest, AFaceLeavesNothingOfTheOneBefore) {
  RunDoor([] {
    DrawDieFace(6, 2);
    DrawDieFace(1, 2);
  });
  EXPECT_EQ(At(17, 66, 7), "       ");
  EXPECT_EQ(At(18, 66, 7), "   O   ");
  EXPECT_EQ(At(19, 66, 7), "       ");
}

TEST_F(DiceTest, FrameAndBodyTakeTheSchemeColours) {
  struct Case { int16_t scheme; uint8_t body; uint8_t edge; };
  for (Case c : {Case{0, 0x70, 0x07}, Case{1, 0x4F, 0x04}, Case{2, 0x2F, 0x02}}) {
    diceScheme = c.scheme;
    RunDoor([] { DrawDieFrame(16, 65, 7); });
    EXPECT_EQ(At(16, 65, 9), std::string(9, '\xdc'));
    EXPECT_EQ(At(20, 65, 9), std::string(9, '\xdf'));
    EXPECT_EQ(At(18, 65, 9), std::string(9, ' '));
    EXPECT_EQ(AttrAt(16, 65), c.edge) << "scheme " << c.scheme;
    EXPECT_EQ(AttrAt(18, 69), c.body) << "scheme " << c.scheme;
    EXPECT_EQ(AttrAt(20, 73), c.edge) << "scheme " << c.scheme;
  }
}

TEST_F(DiceTest, WithoutAnsiOneFrameDrawsTheSideBarsOfBothDice) {
  DoorSession.AnsiMode = 0;
  RunDoor([] { DrawDieFrame(16, 52, 7); });
  for (int row = 17; row <= 19; ++row) {
    EXPECT_EQ(At(row, 52, 1), "\xdd");
    EXPECT_EQ(At(row, 60, 1), "\xde");
    EXPECT_EQ(At(row, 65, 1), "\xdd");
    EXPECT_EQ(At(row, 73, 1), "\xde");
  }
  EXPECT_EQ(At(16, 65, 1), " ");  // the second frame itself is not drawn
}

TEST_F(DiceTest, WithAnsiThereAreNoSideBars) {
  RunDoor([] { DrawDieFrame(16, 52, 7); });
  EXPECT_EQ(At(17, 52, 1), " ");
  EXPECT_EQ(At(17, 65, 1), " ");
}

TEST_F(DiceTest, SetDiceColorSendsTheBodyColourAndNothingForAnUnknownScheme) {
  StartRemote();
  machine.ClearCallerReceived();
  diceScheme = 3;
  RunDoor([] { SetDiceColor(); });
  EXPECT_EQ(machine.CallerReceived(), "");
  diceScheme = 1;
  RunDoor([] { SetDiceColor(); });
  EXPECT_EQ(machine.CallerReceived(), "\x1b[0;1;37;41m");
}

}  // namespace
