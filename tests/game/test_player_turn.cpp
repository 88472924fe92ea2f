// The caller's turn with chosen dice: busts, bonus, doubling, the change, the
// dice colours, the redraw, quitting, and the prompts that ask again.
#include <gtest/gtest.h>

#include <string>

#include "door/session.h"
#include "game/dice.h"
#include "game/round.h"
#include "game/screen.h"
#include "game/turns.h"
#include "game/zorbella.h"
#include "game_fixture.h"

namespace {

using CallerTurn = GameFixture;

const RoundScoreEntry& Caller(int round = 1) { return RoundScore[round][kCaller]; }

TEST_F(CallerTurn, ASecondSevenBustsAndTakesTheTurnsPointsBack) {
  GameState.callerTotal = 30;
  Roll(3, 4);
  Roll(2, 5);
  Answer("py");
  EXPECT_TRUE(PlayTurnOfCaller());
  EXPECT_EQ(Caller().points, 0);
  EXPECT_EQ(Caller().rolls, 2);
  EXPECT_EQ(GameState.callerTotal, 30);
  EXPECT_EQ(At(5, 3, 34), "  1       7      2      ***     30");
  EXPECT_EQ(AttrAt(5, 27), kAttrSheetPlain);
  EXPECT_EQ(AttrAt(5, 33), kAttrSheetTotal);
  EXPECT_EQ(At(18, 7, 38), "   Chance of rolling a 7 is 1 in 6    ");
}

TEST_F(CallerTurn, ABustWhileDoubledLosesTheWholeTotal) {
  GameState.callerTotal = 200;
  Roll(5, 3);
  Roll(2, 6);
  Answer("pdy");
  EXPECT_TRUE(PlayTurnOfCaller(4));
  EXPECT_EQ(GameState.callerTotal, 0);
  EXPECT_EQ(Caller(4).doubled, 1);
  EXPECT_EQ(At(8, 27, 10), "***      0");
  EXPECT_EQ(AttrAt(8, 27), kAttrSheetDoubled);
  EXPECT_EQ(At(17, 7, 38), " You're Doubling.  DOUBLE OR NUTHIN'! ");
}

TEST_F(CallerTurn, DoublingAfterTheFirstRollCountsItTwiceAndDropsD) {
  Roll(5, 3);
  Roll(1, 2);
  Answer("pdydn");
  EXPECT_TRUE(PlayTurnOfCaller());
  EXPECT_EQ(Caller().doubled, 1);
  EXPECT_EQ(Caller().points, 16 + 6);  // the 8 twice, then the 3 twice; the late D is ignored
  EXPECT_EQ(GameState.callerTotal, 22);
  EXPECT_EQ(At(22, 1, 43), "<60> Roll again?  1st Roll=8  [Y/N/C/R/Q]: ");
  EXPECT_EQ(At(5, 27, 3), " 22");
  EXPECT_EQ(AttrAt(5, 27), kAttrSheetDoubled);
}

TEST_F(CallerTurn, DAfterTheSecondRollChangesNothing) {
  Roll(5, 3);
  Roll(1, 2);
  Answer("pydn");
  EXPECT_TRUE(PlayTurnOfCaller());
  EXPECT_EQ(Caller().doubled, 0);
  EXPECT_EQ(Caller().points, 11);
  EXPECT_EQ(At(22, 1, 45), "<60> Roll again?  1st Roll=8  [Y/N/D/C/R/Q]: ");
  EXPECT_EQ(AttrAt(5, 27), kAttrSheetPlain);
}

TEST_F(CallerTurn, ADoubleFirstRollIsABonusAndRefusesD) {
  Roll(3, 3);
  Roll(2, 3);
  Answer("pdyn");
  EXPECT_TRUE(PlayTurnOfCaller());
  EXPECT_EQ(Caller().bonus, 1);
  EXPECT_EQ(Caller().doubled, 0);
  EXPECT_EQ(Caller().points, 12 + 10);
  EXPECT_EQ(At(17, 7, 38), "  1st roll DOUBLE!  BONUS IN EFFECT!  ");
  EXPECT_EQ(At(22, 1, 43), "<60> Roll again?  1st Roll=6  [Y/N/C/R/Q]: ");
  EXPECT_EQ(AttrAt(5, 27), kAttrSheetDoubled);
}

TEST_F(CallerTurn, ChangingTheFirstRollThrowsItAwayOnce) {
  Roll(3, 4);
  Roll(6, 5);
  Answer("cn");  // no second change prompt: "N" goes to the roll-again prompt
  EXPECT_TRUE(PlayTurnOfCaller());
  EXPECT_EQ(Caller().rolls, 1);
  EXPECT_EQ(Caller().first, 11);
  EXPECT_EQ(Caller().points, 11);
  EXPECT_EQ(GameState.callerTotal, 11);
  EXPECT_EQ(At(5, 11, 3), " 11");
  EXPECT_EQ(AttrAt(5, 12), kAttrSheetChanged);
  EXPECT_EQ(At(18, 7, 38), "  Chance of rolling an 11 is 1 in 18  ");
}

TEST_F(CallerTurn, TheChangePromptAsksUntilCOrP) {
  Roll(2, 4);
  Answer("x");
  machine.TypeKeys("\r");
  Answer("yp");
  machine.TypeKeys("\r");
  Answer("n");
  EXPECT_TRUE(PlayTurnOfCaller());
  EXPECT_EQ(Caller().rolls, 1);
  EXPECT_EQ(Caller().points, 6);
  EXPECT_EQ(AttrAt(5, 12), kAttrSheetPlain);
}

TEST_F(CallerTurn, TheChangePromptIsBuiltPieceByPieceInItsColours) {
  StartRemote();
  DoorSession.MinutesLeft = 60;
  diceScheme = 1;
  Roll(2, 4);
  machine.CallerTypes("p\r", 1);
  machine.CallerTypes("n\r", 2);
  EXPECT_TRUE(PlayTurnOfCaller());
  std::string prompt =
      "\x1b[22;1H\x1b[0;1;31m\x1b[K\x1b[22;1H<60>"
      "\x1b[0;1;33m\x1b[22;6HChange or Play it? "
      "\x1b[0;1;37;41m\x1b[22;25H 1st Roll=6 "
      "\x1b[0;1;33m\x1b[22;37H ["
      "\x1b[0;1;31m\x1b[22;39HC/P"
      "\x1b[0;1;33m\x1b[22;42H]: "
      "\x1b[0;1;37m";
  EXPECT_NE(machine.CallerReceived().find(prompt), std::string::npos);
}

TEST_F(CallerTurn, TheColourKeyCyclesWhiteRedGreenWhite) {
  const uint8_t expected[] = {0x70, 0x4F, 0x2F, 0x70};
  for (int presses = 1; presses <= 3; ++presses) {
    diceScheme = 0;
    Roll(1, 2);
    Answer("p" + std::string(presses, 'c') + "n");
    EXPECT_TRUE(PlayTurnOfCaller());
    EXPECT_EQ(diceScheme, presses % 3);
    EXPECT_EQ(AttrAt(18, 56), expected[presses]) << presses;  // die 1's body
    EXPECT_EQ(AttrAt(18, 69), expected[presses]) << presses;  // die 2's body
    EXPECT_EQ(AttrAt(22, 18), expected[presses]) << presses;  // " 1st Roll=3 "
    EXPECT_EQ(At(22, 18, 12), " 1st Roll=3 ");
  }
}

TEST_F(CallerTurn, QuitLeavesTheTurnAtOnce) {
  Roll(1, 2);
  Answer("pq");
  EXPECT_FALSE(PlayTurnOfCaller());
  EXPECT_TRUE(ScriptUsedUp());
}

TEST_F(CallerTurn, UnlistedAnswersOnlyBlankTheLastAnswer) {
  StartRemote();
  DoorSession.MinutesLeft = 60;
  Roll(1, 2);
  machine.CallerTypes("p\r", 1);
  machine.CallerTypes("x\r", 2);
  machine.CallerTypes("\r", 3);
  machine.CallerTypes("n\r", 4);
  EXPECT_TRUE(PlayTurnOfCaller());
  std::string sent = machine.CallerReceived();
  std::size_t full = sent.find("Roll again? ");
  ASSERT_NE(full, std::string::npos);
  EXPECT_EQ(sent.find("Roll again? ", full + 1), std::string::npos) << "the prompt was drawn in full again";
  std::string shortForm = "\x1b[0;1;37m\x1b[22;47H\b \b";
  std::size_t first = sent.find(shortForm);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(sent.find(shortForm, first + 1), std::string::npos) << "asked again only once";
  EXPECT_EQ(Caller().points, 3);
}

TEST_F(CallerTurn, RoundStartShowsTheNameBarAndTheCallersMessage) {
  Roll(1, 2);
  Answer("pn");
  EXPECT_TRUE(PlayTurnOfCaller(3));
  EXPECT_EQ(At(3, 13, 13), " Test Caller ");
  EXPECT_EQ(AttrAt(3, 13) & 0x80, 0x80);  // blinking
  EXPECT_EQ(At(3, 53, 13), " High Roller ");
  EXPECT_EQ(AttrAt(3, 53), 0x70);
  EXPECT_EQ(At(17, 7, 38), "     Your dice, pal.    ZORBELLA!     ");
  EXPECT_EQ(At(7, 3, 3), "  3");
  EXPECT_EQ(GameState.row, 7);
}

TEST_F(CallerTurn, ALongNameIsCutSoTheBarStaysInItsHalf) {
  displayName = std::string(20, 'A') + " " + std::string(29, 'B');
  Roll(1, 2);
  Answer("pn");
  EXPECT_TRUE(PlayTurnOfCaller());
  EXPECT_EQ(At(3, 1, 38), " " + displayName.substr(0, 36) + " ");
  EXPECT_EQ(At(3, 39, 14), std::string(14, ' '));
  EXPECT_EQ(At(3, 53, 13), " High Roller ");
}

TEST_F(CallerTurn, RedrawRebuildsTheSheetFromTheRounds) {
  // Rounds 1-9 as played: the caller busted while doubled in round 3.
  int callerPoints[10] = {0, 20, 30, 0, 10, 10, 10, 10, 10, 10};
  for (int i = 1; i <= 9; ++i) {
    RoundScore[i][kCaller] = {5, static_cast<int16_t>(callerPoints[i]), 2, 0, static_cast<int16_t>(i == 3)};
    RoundScore[i][kComputer] = {9, static_cast<int16_t>(i == 1 ? 15 : 5), 3, static_cast<int16_t>(i == 2), 0};
  }
  GameState.callerTotal = 60;  // 0 after round 3, then six times 10
  GameState.computerTotal = 55;
  Roll(2, 3);
  Answer("prn");
  EXPECT_TRUE(PlayTurnOfCaller(10));
  EXPECT_EQ(At(1, 35, 10), " ZORBELLA ");
  EXPECT_EQ(At(4, 4, 3), "Rnd");
  EXPECT_EQ(At(7, 3, 34), "  3       5      2      ***      0");
  EXPECT_EQ(At(13, 33, 4), "  60");
  EXPECT_EQ(At(14, 3, 34), " 10       5      1        5     65");
  EXPECT_EQ(At(5, 42, 34), "  1       9      3       15     15");
  EXPECT_EQ(AttrAt(6, 66), kAttrSheetDoubled);  // High Roller's bonus round
  EXPECT_EQ(At(13, 72, 4), "  55");
  EXPECT_EQ(At(14, 42, 34), std::string(34, ' '));
  EXPECT_EQ(At(19, 7, 38), "    *** This is the LAST round ***    ");
  EXPECT_EQ(At(17, 7, 38), "     Your dice, pal.    ZORBELLA!     ");
  EXPECT_EQ(At(18, 7, 38), "   Chance of rolling a 5 is 1 in 9    ");
  EXPECT_EQ(At(18, 53, 7), "       ");  // die 1 shows a 2
  EXPECT_EQ(At(17, 53, 7), "O      ");
  EXPECT_EQ(At(3, 13, 13), " Test Caller ");
  EXPECT_EQ(At(22, 1, 45), "<60> Roll again?  1st Roll=5  [Y/N/D/C/R/Q]: ");
}

TEST_F(CallerTurn, ATotalNearTheTopStopsAt32767AndABustPutsItBack) {
  GameState.callerTotal = 32760;
  Roll(2, 3);
  Roll(3, 4);
  Roll(1, 4);
  Answer("pyy");
  EXPECT_TRUE(PlayTurnOfCaller());
  EXPECT_EQ(GameState.callerTotal, 32760);
  EXPECT_EQ(At(5, 33, 4), "2760");

  Roll(6, 5);
  Roll(6, 6);
  Answer("pyn");
  EXPECT_TRUE(PlayTurnOfCaller(2));
  EXPECT_EQ(GameState.callerTotal, 32767);
  EXPECT_EQ(At(6, 33, 4), "2767");
}

}  // namespace
