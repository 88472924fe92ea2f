// High Roller's turn with chosen dice and draws: its plan for every first roll,
// the throw-away of the first 6, 7 or 8, the late-game stretch, the last round
// and the pause after each counted roll.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "door/console/output.h"
#include "door/session.h"
#include "game/round.h"
#include "game/turns.h"
#include "game_fixture.h"

namespace {

using ComputerTurn = GameFixture;

const RoundScoreEntry& Computer(int round) { return RoundScore[round][kComputer]; }

constexpr char kDoublingMessage[] = "  I'm Doubling.   DOUBLE OR NUTHIN'!  ";

struct PlanCase {
  int first;
  int bonus;
  int round;
  int computerTotal;
  int callerLead;  // callerTotal - computerTotal
  int tenDraw;
  std::pair<int, int> range;  // the range the target is drawn from
  int drawn;                  // the value drawn there
  int target;                 // targetRolls after the plan
  bool doubles;
};

class PlanTest : public GameFixture, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(PlanTest, SetsTheTargetAndDoublesOnlyWhenItsRowSaysSo) {
  const PlanCase& c = GetParam();
  GameState.round = static_cast<int16_t>(c.round);
  GameState.computerTotal = static_cast<int16_t>(c.computerTotal);
  GameState.callerTotal = static_cast<int16_t>(c.computerTotal + c.callerLead);
  GameState.tenDraw = static_cast<int16_t>(c.tenDraw);
  RoundScore[c.round][kComputer] = {static_cast<int16_t>(c.first), 0, 1, static_cast<int16_t>(c.bonus), 0};
  Draw(c.drawn);
  EXPECT_FALSE(RunDoor([] { PlanComputerTurn(); }));
  ASSERT_EQ(DrawsAsked().size(), 1u);
  EXPECT_EQ(DrawsAsked()[0], c.range);
  EXPECT_EQ(GameState.targetRolls, c.target);
  EXPECT_EQ(Computer(c.round).doubled, c.doubles ? 1 : 0);
  EXPECT_EQ(At(17, 7, 38) == kDoublingMessage, c.doubles);
}

INSTANTIATE_TEST_SUITE_P(
    EveryRow, PlanTest,
    ::testing::Values(
        // 2 or 12: a long turn, never doubled
        PlanCase{2, 1, 5, 4, 0, 1, {21, 25}, 21, 21, false},
        PlanCase{12, 1, 6, 100, 250, 1, {24, 30}, 30, 30, false},
        PlanCase{12, 1, 7, 100, 251, 1, {21, 25}, 23, 23, false},
        // 3 or 11: minus 2 on doubling
        PlanCase{3, 0, 5, 100, 0, 7, {10, 15}, 12, 10, true},
        PlanCase{11, 0, 5, 100, 0, 8, {10, 15}, 12, 12, false},
        PlanCase{11, 0, 3, 100, 0, 9, {10, 15}, 15, 13, true},
        PlanCase{3, 0, 9, 24, 0, 9, {10, 15}, 10, 8, true},
        PlanCase{3, 0, 9, 100, 300, 9, {10, 15}, 10, 10, false},
        PlanCase{3, 0, 9, 100, 301, 9, {10, 15}, 10, 8, true},
        // 4 or 10: minus 2, never with the bonus
        PlanCase{4, 0, 3, 100, 0, 5, {6, 10}, 8, 6, true},
        PlanCase{10, 0, 3, 100, 0, 6, {6, 10}, 8, 8, false},
        PlanCase{10, 0, 7, 20, 0, 9, {6, 10}, 6, 4, true},
        PlanCase{10, 1, 1, 20, 0, 1, {6, 10}, 6, 6, false},
        PlanCase{4, 0, 9, 100, 301, 9, {6, 10}, 10, 8, true},
        // 5 or 9: minus 1
        PlanCase{5, 0, 3, 100, 0, 3, {4, 8}, 6, 5, true},
        PlanCase{9, 0, 3, 100, 0, 4, {4, 8}, 6, 6, false},
        PlanCase{9, 0, 8, 100, 301, 10, {4, 8}, 4, 3, true},
        PlanCase{9, 0, 8, 25, 300, 10, {4, 8}, 4, 4, false},
        // 6 or 8: minus 1, never with the bonus
        PlanCase{8, 0, 1, 8, 0, 10, {3, 5}, 5, 4, true},
        PlanCase{8, 1, 1, 16, 0, 1, {3, 5}, 5, 5, false},
        PlanCase{6, 0, 3, 100, 0, 2, {3, 5}, 3, 2, true},
        PlanCase{6, 0, 3, 100, 0, 3, {3, 5}, 3, 3, false},
        PlanCase{8, 0, 9, 100, 400, 9, {3, 5}, 4, 4, false},
        PlanCase{8, 0, 9, 100, 401, 9, {3, 5}, 4, 3, true},
        // 7: doubles without changing the target
        PlanCase{7, 0, 1, 100, 0, 10, {3, 4}, 4, 4, true},
        PlanCase{7, 0, 2, 24, 0, 10, {3, 4}, 3, 3, true},
        PlanCase{7, 0, 2, 100, 450, 1, {3, 4}, 3, 3, false},
        PlanCase{7, 0, 2, 100, 451, 1, {3, 4}, 3, 3, true}));

TEST_F(ComputerTurn, ASevenIsThrownAwayAndASecondSevenBecomesTheGreenFirstRoll) {
  GameState.callerTotal = GameState.computerTotal = 100;
  Roll(3, 4);
  Roll(2, 5);
  Draw(10);
  Draw(3);
  Roll(1, 2);
  Roll(1, 3);
  PlayTurnOfComputer(5);
  EXPECT_TRUE(ScriptUsedUp());
  std::vector<std::pair<int, int>> order = {{1, 6}, {1, 6}, {1, 6}, {1, 6}, {1, 10}, {3, 4},
                                            {1, 6}, {1, 6}, {1, 6}, {1, 6}};
  EXPECT_EQ(DrawsAsked(), order);
  EXPECT_EQ(Computer(5).first, 7);
  EXPECT_EQ(Computer(5).rolls, 3);
  EXPECT_EQ(Computer(5).points, 14);
  EXPECT_EQ(GameState.computerTotal, 114);
  EXPECT_EQ(At(9, 42, 34), "  5       7      3       14    114");
  EXPECT_EQ(AttrAt(9, 51), kAttrSheetChanged);
  EXPECT_EQ(AttrAt(9, 72), kAttrSheetTotal);
}

TEST_F(ComputerTurn, OnlyTheFirstSixSevenOrEightOfATurnIsThrownAway) {
  GameState.callerTotal = GameState.computerTotal = 100;
  Roll(2, 3);  // 5: the first counted roll
  Draw(10);
  Draw(4);
  Roll(4, 4);  // 8: thrown away
  Roll(5, 3);  // 8: counts
  Roll(1, 1);
  Roll(6, 6);
  PlayTurnOfComputer(5);
  EXPECT_TRUE(ScriptUsedUp());
  EXPECT_EQ(Computer(5).rolls, 4);
  EXPECT_EQ(Computer(5).points, 5 + 8 + 2 + 12);
  EXPECT_EQ(AttrAt(9, 51), kAttrSheetPlain);
  EXPECT_EQ(Computer(5).bonus, 0);
}

TEST_F(ComputerTurn, DoubleThreesOnTheReRollAreABonusNotADouble) {
  Roll(3, 3);
  Roll(3, 3);
  Draw(1);
  Draw(3);
  Roll(1, 2);
  Roll(1, 3);
  PlayTurnOfComputer(1);
  EXPECT_TRUE(ScriptUsedUp());
  EXPECT_EQ(Computer(1).bonus, 1);
  EXPECT_EQ(Computer(1).doubled, 0);
  EXPECT_EQ(Computer(1).points, 12 + 6 + 8);
  EXPECT_EQ(At(17, 7, 38), "  1st roll DOUBLE!  BONUS IN EFFECT!  ");
  EXPECT_EQ(AttrAt(5, 66), kAttrSheetDoubled);
}

TEST_F(ComputerTurn, ABustWhileDoubledLosesTheWholeTotal) {
  GameState.computerTotal = 50;
  GameState.callerTotal = 50;
  Roll(2, 3);
  Draw(1);  // below 4 in round 2: it doubles
  Draw(4);
  Roll(4, 1);
  PlayTurnOfComputer(2);
  EXPECT_TRUE(ScriptUsedUp());
  EXPECT_EQ(Computer(2).doubled, 1);
  EXPECT_EQ(GameState.computerTotal, 0);
  EXPECT_EQ(At(6, 66, 10), "***      0");
  EXPECT_EQ(At(17, 7, 38), kDoublingMessage);
}

TEST_F(ComputerTurn, APlainBustPutsTheTotalBack) {
  GameState.computerTotal = 80;
  GameState.callerTotal = 80;
  Roll(2, 3);
  Draw(10);
  Draw(4);
  Roll(1, 2);
  Roll(4, 1);
  PlayTurnOfComputer(6);
  EXPECT_EQ(GameState.computerTotal, 80);
  EXPECT_EQ(Computer(6).points, 0);
  EXPECT_EQ(Computer(6).rolls, 3);
  EXPECT_EQ(At(10, 66, 10), "***     80");
}

TEST_F(ComputerTurn, InTheLastRoundOneRollThatTakesTheLeadEndsTheTurn) {
  GameState.callerTotal = 100;
  GameState.computerTotal = 95;
  Roll(5, 4);
  Draw(10);
  Draw(4);
  PlayTurnOfComputer(10);
  EXPECT_TRUE(ScriptUsedUp());
  EXPECT_EQ(Computer(10).rolls, 1);
  EXPECT_EQ(GameState.computerTotal, 104);
}

TEST_F(ComputerTurn, InTheLastRoundItRollsOnPastItsTargetUntilItLeads) {
  GameState.callerTotal = 200;
  GameState.computerTotal = 180;
  Roll(2, 3);  // 185
  Draw(10);
  Draw(4);
  Roll(1, 2);  // 188
  Roll(1, 3);  // 192
  Roll(1, 1);  // 194, the target: still behind
  Roll(2, 2);  // 198
  Roll(1, 2);  // 201: ahead
  PlayTurnOfComputer(10);
  EXPECT_TRUE(ScriptUsedUp());
  EXPECT_EQ(Computer(10).rolls, 6);
  EXPECT_EQ(GameState.targetRolls, 6);
  EXPECT_EQ(GameState.computerTotal, 201);
}

TEST_F(ComputerTurn, InTheLastRoundATieAtTheTargetEndsTheTurn) {
  GameState.callerTotal = 200;
  GameState.computerTotal = 187;
  Roll(2, 3);  // 192
  Draw(10);
  Draw(4);
  Roll(1, 2);  // 195
  Roll(1, 1);  // 197
  Roll(1, 2);  // 200, the target
  PlayTurnOfComputer(10);
  EXPECT_TRUE(ScriptUsedUp());
  EXPECT_EQ(Computer(10).rolls, 4);
  EXPECT_EQ(GameState.computerTotal, 200);
}

TEST_F(ComputerTurn, InRoundEightItStretchesWhileMoreThan150Behind) {
  GameState.callerTotal = 400;
  GameState.computerTotal = 230;
  Roll(2, 3);  // 235
  Draw(10);
  Draw(4);
  Roll(1, 2);  // 238
  Roll(1, 1);  // 240
  Roll(1, 2);  // 243: the target, 157 behind
  Roll(1, 3);  // 247: 153 behind
  Roll(1, 3);  // 251: 149 behind, stops
  PlayTurnOfComputer(8);
  EXPECT_TRUE(ScriptUsedUp());
  EXPECT_EQ(Computer(8).rolls, 6);
  EXPECT_EQ(GameState.computerTotal, 251);
}

TEST_F(ComputerTurn, InRoundNineExactly100BehindIsNotEnoughToStretch) {
  GameState.callerTotal = 300;
  GameState.computerTotal = 180;
  Roll(2, 3);  // 185
  Draw(10);
  Draw(4);
  Roll(1, 2);  // 188
  Roll(1, 1);  // 190
  Roll(4, 6);  // 200: the target, exactly 100 behind
  PlayTurnOfComputer(9);
  EXPECT_TRUE(ScriptUsedUp());
  EXPECT_EQ(Computer(9).rolls, 4);
}

TEST_F(ComputerTurn, TheNameBarBlinksOnHighRollerAndThePromptLineIsErased) {
  GameState.callerTotal = GameState.computerTotal = 100;
  RunDoor([] { DoorPrintAt(22, 1, "Roll again? "); });
  Roll(2, 3);
  Draw(10);
  Draw(4);
  Roll(4, 1);
  PlayTurnOfComputer(4);
  EXPECT_EQ(machine.Row(22), std::string(80, ' '));
  EXPECT_EQ(At(3, 14, 11), "Test Caller");
  EXPECT_EQ(AttrAt(3, 14), 0x70);
  EXPECT_EQ(At(3, 54, 11), "High Roller");
  EXPECT_EQ(AttrAt(3, 54) & 0x80, 0x80);
  EXPECT_EQ(At(17, 7, 38), "        My Dice.     Watch me!        ");
  EXPECT_EQ(At(8, 42, 3), "  4");
}

struct StretchCase {
  int round;
  int callerLead;  // at the target count of 4 rolls
  int rolls;       // 5 when the target was stretched by one
};

class StretchTest : public GameFixture, public ::testing::WithParamInterface<StretchCase> {};

TEST_P(StretchTest, OneMoreRollOnlyBeyondTheRoundsMargin) {
  const StretchCase& c = GetParam();
  GameState.computerTotal = 100;
  GameState.callerTotal = static_cast<int16_t>(100 + 5 + 3 + 2 + 4 + c.callerLead);
  Roll(2, 3);
  Draw(10);
  Draw(4);
  Roll(1, 2);
  Roll(1, 1);
  Roll(1, 3);  // the target
  Roll(6, 6);  // 12 closer: no second stretch in any case
  PlayTurnOfComputer(static_cast<int16_t>(c.round));
  EXPECT_EQ(Computer(c.round).rolls, c.rolls);
}

INSTANTIATE_TEST_SUITE_P(Margins, StretchTest,
                         ::testing::Values(StretchCase{8, 151, 5}, StretchCase{8, 150, 4},
                                           StretchCase{9, 101, 5}, StretchCase{9, 100, 4},
                                           StretchCase{10, 1, 5}, StretchCase{10, 0, 4},
                                           StretchCase{7, 290, 4}));

struct PaceCase {
  bool remote;
  int32_t speed;
  double seconds;
};

class PaceTest : public GameFixture, public ::testing::WithParamInterface<PaceCase> {};

// Three counted rolls that do not bust; the clock is the test machine's virtual one.
TEST_P(PaceTest, PausesASecondAfterEachCountedRollLocallyAndAbove2400) {
  const PaceCase& c = GetParam();
  if (c.remote) {
    StartRemote();
    DoorSession.ConnectSpeed = c.speed;
  }
  GameState.callerTotal = GameState.computerTotal = 100;
  Roll(3, 4);  // thrown away: no pause
  Roll(2, 3);
  Draw(10);
  Draw(4);
  Roll(1, 2);
  Roll(1, 1);
  Roll(6, 6);
  double before = machine.Elapsed();
  PlayTurnOfComputer(5);
  EXPECT_TRUE(ScriptUsedUp());
  EXPECT_NEAR(machine.Elapsed() - before, c.seconds, 0.99);
}

INSTANTIATE_TEST_SUITE_P(Lines, PaceTest,
                         ::testing::Values(PaceCase{false, 0, 4}, PaceCase{true, 2400, 0},
                                           PaceCase{true, 9600, 4}));

}  // namespace
