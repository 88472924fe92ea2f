// Whole games on the test machine with chosen dice: the round loop and the game
// over directly, and the program from its welcome screen to the play-again
// prompt and back to the BBS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/session.h"
#include "game/dice.h"
#include "game/game_over.h"
#include "game/screen.h"
#include "game/turns.h"
#include "game/zorbella.h"
#include "game_fixture.h"
#include "support/text_files.h"
#include "game/player_records.h"
#include "records/scorefile.h"

namespace {

class WholeGame : public GameFixture {
 protected:
  // Ten rounds: the caller busts every turn; High Roller makes 28 with a changed
  // double-4 first roll in round 1 and busts without doubling in rounds 2 to 9.
  // Behind after the tenth turn, the caller loses without a tenth turn for him.
  void ScriptTenRounds() {
    for (int round = 1; round <= 10; ++round) {
      Roll(1, 2);
      Roll(2, 1);
      if (round == 10) break;
      if (round == 1) {
        Roll(4, 4);  // thrown away
        Roll(4, 4);  // the first roll, with the bonus
        Draw(10);
        Draw(3);
        Roll(1, 2);
        Roll(1, 2);
      } else {
        Roll(5, 4);
        Draw(10);
        Draw(4);
        Roll(4, 5);
      }
    }
  }
};

TEST_F(WholeGame, TenRoundsThenTheVerdict) {
  ScriptTenRounds();
  for (int round = 1; round <= 10; ++round) Answer("py");
  bool finished = false;
  EXPECT_FALSE(RunDoor([&] {
    ClearRows(2, 22);
    DrawBoard();
    finished = PlayRounds();
    if (finished) GameOver();
  }));
  EXPECT_TRUE(finished);
  EXPECT_TRUE(ScriptUsedUp());
  EXPECT_EQ(GameState.callerTotal, 0);
  EXPECT_EQ(GameState.computerTotal, 28);
  EXPECT_EQ(At(5, 3, 74), "  1       3      2      ***      0    " "   1       8      3       28     28 ");
  EXPECT_EQ(AttrAt(5, 51), kAttrSheetChanged);
  EXPECT_EQ(At(13, 42, 34), "  9       9      2      ***     28");
  EXPECT_EQ(At(14, 3, 34), " 10       3      2      ***      0");
  EXPECT_EQ(At(14, 42, 34), std::string(34, ' '));
  EXPECT_EQ(At(19, 9, 33), " Game Over " "   ME:   28" "  You:    0");
  EXPECT_EQ(At(17, 7, 38), "         You're a loser, pal.         ");
  EXPECT_EQ(At(18, 7, 38), "     Not bad ...  considering ...     ");
  EXPECT_EQ(At(3, 53, 13), " High Roller ");
  EXPECT_EQ(CallerStats.lost, 1);
  std::string file = machine.ReadFile("ZORSCORE.DAT");
  ASSERT_EQ(file.size(), 33u);
  PlayerRecord record = PlayerRecordFromBytes(file.data());
  EXPECT_EQ(record.lost, 1);
  EXPECT_EQ(record.hiScore, 0);
}

TEST_F(WholeGame, LevelAfterTheCallersTenthTurnHighRollerStillPlaysIt) {
  // Both sides bust every turn, High Roller while doubled: 0 to 0 up to its
  // tenth turn, whose first roll puts it ahead and ends it.
  for (int round = 1; round <= 10; ++round) {
    Roll(1, 2);
    Roll(2, 1);
    Roll(5, 4);
    Draw(10);
    Draw(4);
    if (round < 10) Roll(4, 5);
    Answer("py");
  }
  bool finished = false;
  EXPECT_FALSE(RunDoor([&] {
    DrawBoard();
    finished = PlayRounds();
    if (finished) GameOver();
  }));
  EXPECT_TRUE(finished);
  EXPECT_TRUE(ScriptUsedUp());
  EXPECT_EQ(At(13, 42, 34), "  9       9      2      ***      0");
  EXPECT_EQ(At(14, 3, 34), " 10       3      2      ***      0");
  EXPECT_EQ(At(14, 42, 34), " 10       9      1        9      9");
  EXPECT_EQ(At(19, 9, 33), " Game Over " "   ME:    9" "  You:    0");
  EXPECT_EQ(CallerStats.lost, 1);
}

TEST_F(WholeGame, QuittingMidGameSavesNothing) {
  ScriptTenRounds();
  Answer("py");
  Answer("pq");
  bool finished = true;
  EXPECT_FALSE(RunDoor([&] { finished = PlayRounds(); }));
  EXPECT_FALSE(finished);
  EXPECT_FALSE(machine.FileExists("ZORSCORE.DAT"));
  EXPECT_EQ(CallerStats.lost + CallerStats.won + CallerStats.tied, 0);
}

std::string ShippedScreen(const std::string& name) { return ReadText(std::string(ZORBELLA_SCREENS) + "/" + name); }

// Finds each piece after the one before it; the position after the last.
std::size_t FindInOrder(const std::string& text, std::initializer_list<std::string> pieces) {
  std::size_t at = 0;
  for (const std::string& piece : pieces) {
    at = text.find(piece, at);
    if (at == std::string::npos) {
      ADD_FAILURE() << "missing, or out of order: " << piece;
      return at;
    }
    at += piece.size();
  }
  return at;
}

TEST_F(WholeGame, TheProgramFromTheBoardToThePlayAgainPrompt) {
  ResetProgramState();
  WriteConfig();
  WriteDoorSys(DoorSysLines());
  for (const char* name : {"ZORWELC", "ZORWELCG", "INSTRUC", "INSTRUCG"}) machine.WriteFile(name, ShippedScreen(name));
  ScriptTenRounds();
  // Keys typed while a screen file is shown would stop it, so they come later.
  machine.TypeKeys(" ", 1);  // past the welcome screen
  Answer("n", 2);            // no rules
  for (int round = 1; round <= 10; ++round) Answer("py", 2);
  Answer("n", 2);  // no other game
  Answer("n", 2);  // no player data

  EXPECT_TRUE(RunDoor([] { ZorbellaMain(); }));
  EXPECT_TRUE(ScriptUsedUp());
  std::string sent = machine.CallerReceived();
  FindInOrder(sent, {"A push-your-luck dice game", "This is your first visit to ZORBELLA!!!", "View the rules? [",
                     " Rnd    1st    Rolls    Pts    Tot ", "Your dice, pal.    ZORBELLA!",
                     "*** This is the LAST round ***", " Game Over ", "   ME: ", "  28", "  You: ", "   0",
                     "You're a loser, pal.", "Not bad ...  considering ...", "\x1b[22;6HPlay ",
                     "\x1b[22;11H ZORBELLA ", "\x1b[22;21H again? [", "Y/N", "]: ", "View Player Data? ["});

  std::string file = machine.ReadFile("ZORSCORE.DAT");
  ASSERT_EQ(file.size(), 33u);
  PlayerRecord record = PlayerRecordFromBytes(file.data());
  EXPECT_EQ(record.name, FixedName(DoorSession.FullName));
  EXPECT_EQ(record.lost, 1);
}

TEST_F(WholeGame, WithTwoHoursLeftThePlayAgainPromptStartsAtColumn7AndEchoesAt37) {
  ResetProgramState();
  WriteConfig();
  std::vector<std::string> doorSys = DoorSysLines();
  doorSys[18] = "120";  // minutes left
  WriteDoorSys(doorSys);
  ScriptTenRounds();
  machine.TypeKeys(" ", 1);
  Answer("n", 2);
  for (int round = 1; round <= 10; ++round) Answer("py", 2);
  Answer("n", 2);  // no other game
  Answer("n", 2);  // no player data

  EXPECT_TRUE(RunDoor([] { ZorbellaMain(); }));
  EXPECT_TRUE(ScriptUsedUp());
  FindInOrder(machine.CallerReceived(),
              {"\x1b[22;1H", "<120>", "\x1b[22;7HPlay ", "\x1b[22;12H ZORBELLA ", "\x1b[22;22H again? [",
               "\x1b[22;31HY/N", "\x1b[22;34H]: ", "\x1b[0;1;37mN", "View Player Data? ["});
}

}  // namespace
