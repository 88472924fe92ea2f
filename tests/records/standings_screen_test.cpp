// The standings screens as the sysop sees them on the local screen: the Top 5
// lists with the caller's own row, and the paged all-players list.
#include <string>

#include "pc/test_machine.h"
#include "records/standings.h"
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
      LoadAllPlayers();
      SortByHiScore();
      ShowStandings(3, "All Players Sorted by HiScores", recordCount);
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

TEST_F(StandingsScreenTest, PagingPromptRepeatsUntilYOrN) {
  WritePlayers(16);
  machine.TypeKeys("X\r\rY\r");
  ASSERT_FALSE(ShowAllByBestScore());
  EXPECT_EQ(machine.Text(5, 6, 14), " 16  PLAYER 16");
  EXPECT_EQ(machine.KeysWaiting(), 0);
}

}  // namespace
