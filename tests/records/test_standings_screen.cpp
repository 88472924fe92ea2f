// The standings screens as the sysop sees them on the local screen: the Top 5
// lists with the caller's own row, and the paged all-players list.
#include <string>

#include "support/test_machine.h"
#include "game/standings_screens.h"
#include "records_fixture.h"

namespace {

constexpr uint8_t kBrightWhite = 0x0F;
constexpr uint8_t kCyan = 0x03;

class StandingsScreenTest : public RecordsTest {
 protected:
  // Players "PLAYER 01" to "PLAYER nn", in best-score order.
  void WritePlayers(int count) {
    std::string file;
    for (int i = 1; i <= count; ++i) {
      std::string name = std::string("PLAYER ") + (i < 10 ? "0" : "") + std::to_string(i);
      file += RecordBytes(name, 1, 1, 0, static_cast<int16_t>(2000 - i * 10));
    }
    WriteScoreFile(file);
  }

  // Shows the best-score list of all players; true when the program ended instead.
  bool ShowAllByBestScore() {
    return RunDoor([] {
      LoadPlayer();
      ShowStandings(LoadStandings(), StandingsOrder::kByHiScore, 3, "All Players Sorted by HiScores", recordCount);
    });
  }

  std::string Blank() const { return std::string(80, ' '); }
};

TEST_F(StandingsScreenTest, CallerSixthByBestScoreSeesHisOwnRowUnderEachTop5) {
  WriteScoreFile(RecordBytes("ANN", 5, 1, 0, 400) + RecordBytes("BOB", 4, 2, 0, 380) +
                 RecordBytes("CID", 3, 3, 0, 360) + RecordBytes("DEE", 2, 4, 0, 340) +
                 RecordBytes("EVE", 1, 5, 0, 320) + RecordBytes("JOHN DOE", 0, 3, 0, 60) +
                 RecordBytes("FAY", 1, 9, 0, 50));
  machine.TypeKeys(" ");
  ASSERT_FALSE(RunDoor([] { ShowTop5(); }));

  EXPECT_EQ(machine.Text(3, 33, 14), "Top 5 HiScores");
  EXPECT_EQ(machine.Text(4, 5, 70), "      Player Name                Won    Lost    Tie     Pct   HiScore ");
  EXPECT_EQ(machine.Text(5, 6, 67), "  1  ANN                          5       1      0    .833      400");
  EXPECT_EQ(machine.Attr(5, 11), kCyan);
  EXPECT_EQ(machine.Text(9, 6, 8), "  5  EVE");
  EXPECT_EQ(machine.Text(10, 1, 80),
            "       6  JOHN DOE                     0       3      0    .000       60        ");
  EXPECT_EQ(machine.Attr(10, 11), kBrightWhite);

  EXPECT_EQ(machine.Text(13, 29, 21), "Top 5 W/L Percentages");
  EXPECT_EQ(machine.Text(19, 6, 8), "  5  EVE");
  EXPECT_EQ(machine.Text(20, 6, 67), "  7  JOHN DOE                     0       3      0    .000       60");
  EXPECT_EQ(machine.Attr(20, 11), kBrightWhite);
}

TEST_F(StandingsScreenTest, CallerInTheTop5IsHighlightedInPlace) {
  WriteScoreFile(RecordBytes("ANN", 5, 1, 0, 400) + RecordBytes("JOHN DOE", 4, 2, 0, 380) +
                 RecordBytes("BOB", 0, 3, 0, 60));
  machine.TypeKeys(" ");
  ASSERT_FALSE(RunDoor([] { ShowTop5(); }));

  EXPECT_EQ(machine.Text(6, 6, 13), "  2  JOHN DOE");
  EXPECT_EQ(machine.Attr(6, 11), kBrightWhite);
  EXPECT_EQ(machine.Attr(5, 11), kCyan);
  EXPECT_EQ(machine.Text(7, 6, 8), "  3  BOB");
  EXPECT_EQ(machine.Row(8), Blank());
  EXPECT_EQ(machine.Row(10), Blank());
  EXPECT_EQ(machine.Text(16, 6, 13), "  2  JOHN DOE");
  EXPECT_EQ(machine.Row(20), Blank());
}

TEST_F(StandingsScreenTest, EmptyScoreFileShowsANoticeWithoutWaiting) {
  EXPECT_FALSE(RunDoor([] { ShowTop5(); }));
  bool found = false;
  for (int row = 1; row <= 23; ++row) found |= machine.Text(row, 1, 21) == "Data file is empty...";
  EXPECT_TRUE(found);
}

TEST_F(StandingsScreenTest, FifteenPlayersFitOnePageWithoutAPrompt) {
  WritePlayers(15);
  ASSERT_FALSE(ShowAllByBestScore());  // a prompt would wait for an answer
  EXPECT_EQ(machine.Text(5, 6, 14), "  1  PLAYER 01");
  EXPECT_EQ(machine.Text(19, 6, 14), " 15  PLAYER 15");
  EXPECT_EQ(machine.Row(20), Blank());
  EXPECT_EQ(machine.Row(21), Blank());
}

TEST_F(StandingsScreenTest, SixteenthPlayerAsksAfterRowFifteenAndNEndsTheList) {
  WritePlayers(16);
  machine.TypeKeys("N\r");
  ASSERT_FALSE(ShowAllByBestScore());
  EXPECT_EQ(machine.Text(21, 1, 13), "More? [Y/N]: ");
  EXPECT_EQ(machine.Text(5, 6, 14), "  1  PLAYER 01");
  EXPECT_EQ(machine.Text(19, 6, 14), " 15  PLAYER 15");
  EXPECT_EQ(machine.Row(20), Blank());
}

TEST_F(StandingsScreenTest, SixteenthPlayerAfterYIsShownAtTheTopAndTheRestCleared) {
  WritePlayers(16);
  machine.TypeKeys("Y\r");
  ASSERT_FALSE(ShowAllByBestScore());
  EXPECT_EQ(machine.Text(5, 6, 14), " 16  PLAYER 16");
  for (int row = 6; row <= 21; ++row) EXPECT_EQ(machine.Row(row), Blank()) << "row " << row;
}

TEST_F(StandingsScreenTest, RemoteCallerReceivesTheTop5ListAndHisOwnRowInOrder) {
  StartRemote();
  DoorSession.FullName = "JOHN DOE";
  WriteScoreFile(RecordBytes("ANN", 5, 1, 0, 400) + RecordBytes("BOB", 4, 2, 0, 380) +
                 RecordBytes("CID", 3, 3, 0, 360) + RecordBytes("DEE", 2, 4, 0, 340) +
                 RecordBytes("EVE", 1, 5, 0, 320) + RecordBytes("JOHN DOE", 0, 3, 0, 60));
  machine.CallerTypes(" ", 1);
  ASSERT_FALSE(RunDoor([] { ShowTop5(); }));

  std::string firstList =
      "\x1b[0;1;33m\x1b[3;33HTop 5 HiScores\r\n"
      "\x1b[0;30;47m\x1b[4;5H      Player Name                Won    Lost    Tie     Pct   HiScore \r\n"
      "\x1b[0;36m\x1b[5;6H\x1b[0;36m  1  ANN                          5       1      0    .833      400\r\n"
      "\x1b[0;36m\x1b[6;6H\x1b[0;36m  2  BOB                          4       2      0    .667      380\r\n"
      "\x1b[0;36m\x1b[7;6H\x1b[0;36m  3  CID                          3       3      0    .500      360\r\n"
      "\x1b[0;36m\x1b[8;6H\x1b[0;36m  4  DEE                          2       4      0    .333      340\r\n"
      "\x1b[0;36m\x1b[9;6H\x1b[0;36m  5  EVE                          1       5      0    .167      320\r\n"
      "\x1b[0;1;37m\x1b[10;6H  6  JOHN DOE                     0       3      0    .000       60\r\n"
      "\x1b[0;1;33m\x1b[13;29HTop 5 W/L Percentages\r\n";
  EXPECT_NE(machine.CallerReceived().find(firstList), std::string::npos) << machine.CallerReceived();
}

TEST_F(StandingsScreenTest, AllPlayersAnsweredNGoesOnToTheKeyWaitAndThePercentageList) {
  StartRemote(60, false);
  std::string file;
  for (int i = 1; i <= 16; ++i) {  // the better the best score, the worse the ratio
    std::string name = std::string("PLAYER ") + (i < 10 ? "0" : "") + std::to_string(i);
    file += RecordBytes(name, static_cast<int16_t>(i), 20, 0, static_cast<int16_t>(2000 - i * 10));
  }
  WriteScoreFile(file);
  machine.CallerTypes("N\r", 1);
  machine.CallerTypes(" ", 2);
  machine.CallerTypes("N\r", 3);
  machine.CallerTypes(" ", 4);
  ASSERT_FALSE(RunDoor([] { ShowAllPlayers(); }));

  std::string sent = machine.CallerReceived();
  size_t byScore = sent.find("All Players Sorted by HiScores");
  size_t firstPrompt = sent.find("\x1b[21;1HMore? [Y/N]: ", byScore);
  size_t firstKeyWait = sent.find("\x1b[21;1HPress any key to continue ", firstPrompt);
  size_t byPct = sent.find("All Players Sorted by W/L Percentages", firstKeyWait);
  size_t secondPrompt = sent.find("\x1b[21;1HMore? [Y/N]: ", byPct);
  size_t secondKeyWait = sent.find("\x1b[21;1HPress any key to continue ", secondPrompt);
  ASSERT_NE(secondKeyWait, std::string::npos) << sent;
  std::string hiScoreList = sent.substr(byScore, byPct - byScore);
  std::string pctList = sent.substr(byPct);
  EXPECT_NE(hiScoreList.find(" 15  PLAYER 15"), std::string::npos);
  EXPECT_EQ(hiScoreList.find(" 16  PLAYER 16"), std::string::npos);
  EXPECT_NE(pctList.find("  1  PLAYER 16"), std::string::npos);
  EXPECT_EQ(pctList.find(" 16  PLAYER 01"), std::string::npos);
}

TEST_F(StandingsScreenTest, PagingPromptRepeatsUntilYOrN) {
  WritePlayers(16);
  machine.TypeKeys("X\r\rY\r");
  ASSERT_FALSE(ShowAllByBestScore());
  EXPECT_EQ(machine.Text(5, 6, 14), " 16  PLAYER 16");
  EXPECT_EQ(machine.KeysWaiting(), 0);
}

// A name stored with control characters (a terminal title sequence, a bell, a
// DEL) reaches neither screen as such: each of them is shown as "?".
TEST_F(StandingsScreenTest, ControlCharactersInANameAreShownAsQuestionMarks) {
  StartRemote();
  const std::string evil = "EVIL\x1b]0;PWN\x07\x7f";
  WriteScoreFile(RecordBytes(evil, 5, 1, 0, 400) + RecordBytes("BOB", 4, 2, 0, 380));
  machine.CallerTypes(" ", 1);
  ASSERT_FALSE(RunDoor([] { ShowTop5(); }));

  std::string sent = machine.CallerReceived();
  EXPECT_EQ(sent.find("\x1b]"), std::string::npos);
  EXPECT_EQ(sent.find('\x07'), std::string::npos);
  EXPECT_EQ(sent.find('\x7f'), std::string::npos);
  EXPECT_NE(sent.find("  1  EVIL?]0;PWN??                5       1"), std::string::npos) << sent;
  EXPECT_EQ(machine.Text(5, 6, 25), "  1  EVIL?]0;PWN??       ");
  EXPECT_EQ(ScoreFile().substr(0, 33), RecordBytes(evil, 5, 1, 0, 400));
}

}  // namespace
