// Several nodes sharing ZORSCORE.DAT: games that end at the same moment on
// different nodes each keep their record, whole and only once.
#include <set>
#include <string>

#include "game/player_records.h"
#include "records/scorefile.h"
#include "records_fixture.h"
#include "support/node_processes.h"

namespace {

constexpr int kNodes = 20;
constexpr int kGamesEach = 5;

std::string CallerOnNode(int node) { return "CALLER ON NODE " + std::to_string(node); }

// One node's caller plays kGamesEach games, each ending the way the game's end
// does: load the record, count the game, save. Returns the child's exit status.
int PlayGamesOnNode(int node) {
  DoorSession.FullName = CallerOnNode(node);
  try {
    for (int game = 0; game < kGamesEach; ++game) {
      LoadPlayer();
      if (game > 0 && callerRecordNo == 0) return 3;  // his own record was lost
      recordBuffer = PlayerRecord{FixedName(DoorSession.FullName), AddOneGame(CallerStats.won),
                                  static_cast<int16_t>(node), 0, static_cast<int16_t>(100 + node)};
      SavePlayer();
    }
  } catch (...) {
    return 2;
  }
  return 0;
}

using ScoreFileNodesTest = RecordsTest;

TEST_F(ScoreFileNodesTest, TwentyNodesFinishingGamesAtOnceLeaveTwentyIntactRecords) {
  NodeProcesses nodes(kNodes, PlayGamesOnNode);
  ASSERT_NO_FATAL_FAILURE(nodes.ExpectAllSucceeded());

  std::string file = ScoreFile();
  ASSERT_EQ(file.size(), static_cast<size_t>(kNodes * 33));
  std::set<std::string> records;
  for (int n = 0; n < kNodes; ++n) records.insert(file.substr(n * 33, 33));
  std::set<std::string> expected;
  for (int node = 0; node < kNodes; ++node) {
    expected.insert(RecordBytes(CallerOnNode(node), kGamesEach, static_cast<int16_t>(node), 0,
                                static_cast<int16_t>(100 + node)));
  }
  EXPECT_EQ(records, expected);
}

}  // namespace
