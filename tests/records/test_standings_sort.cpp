// The two standings orders and the win percentage text.
#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "game/standings_screens.h"
#include "records_fixture.h"
#include "support/bubble_sort.h"

namespace {

PlayerRecord Entry(const std::string& name, int16_t won, int16_t lost, int16_t tied, int16_t hiScore) {
  return PlayerRecord{FixedName(name), won, lost, tied, hiScore};
}

struct PctCase {
  int16_t won, lost, tied;
  const char* text;
};

void PrintTo(const PctCase& c, std::ostream* out) {
  *out << c.won << " won, " << c.lost << " lost, " << c.tied << " tied";
}

class WinPctTextTest : public ::testing::TestWithParam<PctCase> {};

TEST_P(WinPctTextTest, GivesFiveCharacters) {
  const PctCase& c = GetParam();
  EXPECT_EQ(WinPctText(Entry("X", c.won, c.lost, c.tied, 0)), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, WinPctTextTest,
                         ::testing::Values(PctCase{1, 1, 0, " .500"}, PctCase{2, 1, 0, " .667"},
                                           PctCase{1, 10, 0, " .091"}, PctCase{20, 181, 0, " .100"},
                                           PctCase{3, 0, 2, "1.000"}, PctCase{0, 4, 0, " .000"},
                                           PctCase{0, 0, 3, " .000"}, PctCase{0, 0, 0, " .000"},
                                           PctCase{1, 2, 0, " .333"}, PctCase{1, 7, 0, " .125"},
                                           PctCase{1999, 1, 0, "1.000"}, PctCase{999, 1, 0, " .999"},
                                           PctCase{1, 1999, 0, " .001"}, PctCase{1, 2000, 0, " .000"},
                                           PctCase{32767, 32767, 32767, " .333"}));

TEST(WinRatioTest, EntryWithoutGamesHasRatioZero) {
  EXPECT_EQ(WinRatio(Entry("X", 0, 0, 0, 0)), 0.0f);
  EXPECT_EQ(WinRatio(Entry("X", 1, 3, 0, 0)), 0.25f);
  EXPECT_EQ(WinRatio(Entry("X", 32767, 32767, 32767, 0)), 32767.0f / 98301.0f);
}

using StandingsSortTest = RecordsTest;

TEST_F(StandingsSortTest, EqualBestScoresKeepFileOrderAndEqualRatiosStandByBestScore) {
  PlayerTable = {Entry("A", 1, 1, 0, 200), Entry("B", 2, 2, 0, 300), Entry("C", 0, 0, 0, 300),
                 Entry("D", 3, 1, 0, 200), Entry("E", 1, 3, 0, 300), Entry("F", 3, 3, 0, 100)};
  recordCount = 6;

  SortByHiScore();
  EXPECT_EQ(TableNames(), (std::vector<std::string>{"B", "C", "E", "A", "D", "F"}));
  SortByWinPct();
  EXPECT_EQ(TableNames(), (std::vector<std::string>{"D", "B", "A", "F", "E", "C"}));
}

int16_t BestScoreKey(const PlayerRecord& e) { return e.hiScore; }

float RatioKey(const PlayerRecord& e) {
  int games = e.won + e.lost + e.tied;
  return games == 0 ? 0.0f : static_cast<float>(e.won) / static_cast<float>(games);
}

std::vector<PlayerRecord> RandomTableFullOfTies(std::mt19937& random) {
  std::uniform_int_distribution<int> size(0, 300), count(0, 4), score(0, 6);
  std::vector<PlayerRecord> table(size(random));
  for (size_t i = 0; i < table.size(); ++i) {
    table[i] = Entry("P" + std::to_string(i), static_cast<int16_t>(count(random)),
                     static_cast<int16_t>(count(random)), static_cast<int16_t>(count(random)),
                     static_cast<int16_t>(score(random) * 50));
  }
  return table;
}

std::vector<std::string> Names(const std::vector<PlayerRecord>& table) {
  std::vector<std::string> names;
  for (const PlayerRecord& e : table) names.push_back(e.name);
  return names;
}

TEST_F(StandingsSortTest, BothSortsGiveTheBubbleSortsOrderOnRandomTables) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 200; ++round) {
    std::vector<PlayerRecord> expected = RandomTableFullOfTies(random);
    PlayerTable = expected;
    recordCount = static_cast<int16_t>(expected.size());

    BubbleSort(expected, BestScoreKey);
    SortByHiScore();
    ASSERT_EQ(Names(PlayerTable), Names(expected)) << "best-score order, round " << round;

    BubbleSort(expected, RatioKey);
    SortByWinPct();
    ASSERT_EQ(Names(PlayerTable), Names(expected)) << "percentage order, round " << round;
  }
}

// The standings model's two rankings of the same tables as file bytes.
std::vector<std::string> ModelNames(const Standings& standings, StandingsOrder order) {
  std::vector<std::string> names;
  for (size_t i = 0; i < standings.Count(); ++i) names.push_back(standings.Entry(order, i).name);
  return names;
}

TEST_F(StandingsSortTest, TheStandingsModelRanksAsTheBubbleSortsOnRandomTables) {
  std::mt19937 random(20261225);
  for (int round = 0; round < 200; ++round) {
    std::vector<PlayerRecord> expected = RandomTableFullOfTies(random);
    std::string bytes;
    for (PlayerRecord& e : expected) {
      e.name = FixedName(e.name);
      if (round % 2 == 1) e.lost = static_cast<int16_t>(e.lost - 3);  // counts a damaged file may hold
      bytes += PlayerRecordBytes(e);
    }
    Standings standings(bytes);

    BubbleSort(expected, BestScoreKey);
    ASSERT_EQ(ModelNames(standings, StandingsOrder::kByHiScore), Names(expected)) << "best score, round " << round;
    BubbleSort(expected, RatioKey);
    ASSERT_EQ(ModelNames(standings, StandingsOrder::kByWinPct), Names(expected)) << "percentage, round " << round;
  }
}

// A file large enough that the best-score ranking counts each score instead of
// sorting: the same order as the sort, best score first, ties in file order.
TEST_F(StandingsSortTest, ALargeFileIsRankedAsASmallOneWouldBe) {
  std::mt19937 random(20270102);
  std::uniform_int_distribution<int> score(-40, 40);
  std::vector<PlayerRecord> expected;
  std::string bytes;
  for (int i = 0; i < 6000; ++i) {
    expected.push_back(Entry("P" + std::to_string(i), 1, 1, 0, static_cast<int16_t>(score(random) * 800)));
    expected.back().name = FixedName(expected.back().name);
    bytes += PlayerRecordBytes(expected.back());
  }
  Standings standings(bytes);

  std::stable_sort(expected.begin(), expected.end(),
                   [](const PlayerRecord& a, const PlayerRecord& b) { return a.hiScore > b.hiScore; });
  ASSERT_EQ(ModelNames(standings, StandingsOrder::kByHiScore), Names(expected));
}

}  // namespace
