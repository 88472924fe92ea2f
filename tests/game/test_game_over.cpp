// Game over: the verdict line, the two messages at the edges of each margin,
// the won/lost/tied count and the record written to ZORSCORE.DAT.
#include <gtest/gtest.h>

#include <string>

#include "door/session.h"
#include "game/game_over.h"
#include "game/screen.h"
#include "game/turns.h"
#include "game_fixture.h"
#include "game/player_records.h"
#include "records/scorefile.h"

namespace {

struct VerdictCase {
  int caller;
  int computer;
  const char* firstLabel;
  const char* secondLabel;
  const char* row17;
  const char* row18;
  int won, lost, tied;
};

constexpr char kLoser[] = "You're a loser, pal.";
constexpr char kLucky[] = "Nice game!   ...  or just LUCKY???";

std::string Centred(const std::string& text) {
  std::string line = std::string((38 - text.size()) / 2, ' ') + text;
  line.resize(38, ' ');
  return line;
}

class VerdictTest : public GameFixture, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(VerdictTest, ShowsTheTotalsAndTheMessagesOfTheMargin) {
  const VerdictCase& c = GetParam();
  GameState.callerTotal = static_cast<int16_t>(c.caller);
  GameState.computerTotal = static_cast<int16_t>(c.computer);
  RunDoor([] { ShowMessage(19, "*** This is the LAST round ***"); });
  EXPECT_FALSE(RunDoor([] { GameOver(); }));

  EXPECT_EQ(At(19, 9, 11), " Game Over ");
  EXPECT_EQ(AttrAt(19, 9), 0x70);
  bool callerFirst = std::string(c.firstLabel) == "  YOU: ";
  int first = callerFirst ? c.caller : c.computer;
  int second = callerFirst ? c.computer : c.caller;
  EXPECT_EQ(At(19, 20, 22), std::string(c.firstLabel) + RightNum(static_cast<int16_t>(first), 4) +
                                c.secondLabel + RightNum(static_cast<int16_t>(second), 4));
  EXPECT_EQ(AttrAt(19, 22), 0x0C);
  EXPECT_EQ(AttrAt(19, 30), 0x0F);
  EXPECT_EQ(AttrAt(19, 33), 0x0C);
  EXPECT_EQ(AttrAt(19, 41), 0x0F);
  EXPECT_EQ(At(19, 7, 2), "  ");
  EXPECT_EQ(At(19, 42, 3), "   ");
  EXPECT_EQ(At(17, 7, 38), Centred(c.row17));
  EXPECT_EQ(At(18, 7, 38), Centred(c.row18));
  EXPECT_EQ(CallerStats.won, c.won);
  EXPECT_EQ(CallerStats.lost, c.lost);
  EXPECT_EQ(CallerStats.tied, c.tied);
}

INSTANTIATE_TEST_SUITE_P(
    Margins, VerdictTest,
    ::testing::Values(
        VerdictCase{170, 180, "   ME: ", "  You: ", kLoser, "Whew!!!    Close game.   Nice try.", 0, 1, 0},
        VerdictCase{100, 111, "   ME: ", "  You: ", kLoser, "Not bad ...  considering ...", 0, 1, 0},
        VerdictCase{100, 150, "   ME: ", "  You: ", kLoser, "Not bad ...  considering ...", 0, 1, 0},
        VerdictCase{100, 151, "   ME: ", "  You: ", kLoser, "Better luck next time.", 0, 1, 0},
        VerdictCase{100, 200, "   ME: ", "  You: ", kLoser, "Better luck next time.", 0, 1, 0},
        VerdictCase{100, 201, "   ME: ", "  You: ", kLoser, "Wasn't even a contest!!!", 0, 1, 0},
        VerdictCase{20, 10, "  YOU: ", "   Me: ", kLucky, "WHEW!  Close game.  Shoulda had you.", 1, 0, 0},
        VerdictCase{21, 10, "  YOU: ", "   Me: ", kLucky, "I gave you a run for your money.", 1, 0, 0},
        VerdictCase{61, 10, "  YOU: ", "   Me: ", kLucky, "I'll get you next time, pal.", 1, 0, 0},
        VerdictCase{260, 10, "  YOU: ", "   Me: ", kLucky, "I'll get you next time, pal.", 1, 0, 0},
        VerdictCase{261, 10, "  YOU: ", "   Me: ", kLucky, "I'm devastated....", 1, 0, 0},
        VerdictCase{32767, 0, "  YOU: ", "   Me: ", kLucky, "I'm devastated....", 1, 0, 0},
        VerdictCase{0, 0, "   Me: ", "  You: ", "Like kissing your sister....YUK!",
                    "A draw!!!  Gimme another shot!!!", 0, 0, 1}));

using GameOverTest = GameFixture;

PlayerRecord OnlyRecord(pc::TestMachine& machine) {
  std::string bytes = machine.ReadFile("ZORSCORE.DAT");
  EXPECT_EQ(bytes.size(), 33u);
  bytes.resize(33, '\0');
  return PlayerRecordFromBytes(bytes.data());
}

TEST_F(GameOverTest, AFirstFinishedGameAppendsTheCallersRecord) {
  GameState.callerTotal = 180;
  GameState.computerTotal = 170;
  EXPECT_FALSE(RunDoor([] { GameOver(); }));
  PlayerRecord record = OnlyRecord(machine);
  EXPECT_EQ(record.name, FixedName("TEST CALLER"));
  EXPECT_EQ(record.won, 1);
  EXPECT_EQ(record.lost, 0);
  EXPECT_EQ(record.tied, 0);
  EXPECT_EQ(record.hiScore, 180);
}

TEST_F(GameOverTest, ALowerTotalKeepsTheBestScoreAndATieCountsAsTied) {
  CallerStats = {3, 4, 5, 500};
  GameState.callerTotal = GameState.computerTotal = 300;
  EXPECT_FALSE(RunDoor([] { GameOver(); }));
  PlayerRecord record = OnlyRecord(machine);
  EXPECT_EQ(record.won, 3);
  EXPECT_EQ(record.lost, 4);
  EXPECT_EQ(record.tied, 6);
  EXPECT_EQ(record.hiScore, 500);
  EXPECT_EQ(CallerStats.hiScore, 500);
}

TEST_F(GameOverTest, AnEqualTotalIsKeptAsTheBestAndAFullCountStaysFull) {
  CallerStats = {32767, 0, 0, 250};
  GameState.callerTotal = 250;
  GameState.computerTotal = 10;
  EXPECT_FALSE(RunDoor([] { GameOver(); }));
  PlayerRecord record = OnlyRecord(machine);
  EXPECT_EQ(record.won, 32767);
  EXPECT_EQ(record.hiScore, 250);
}

TEST_F(GameOverTest, HighRollerStopsBlinking) {
  GameState.callerTotal = 1;
  EXPECT_FALSE(RunDoor([] { GameOver(); }));
  EXPECT_EQ(At(3, 53, 13), " High Roller ");
  EXPECT_EQ(AttrAt(3, 54), 0x70);
}

}  // namespace
