// Several nodes sharing ZORSCORE.DAT: games that end at the same moment on
// different nodes each keep their record, whole and only once.
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "records/scorefile.h"
#include "records_fixture.h"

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

// Starts one process per node, all held at a gate that opens for all at once.
std::vector<pid_t> StartNodes() {
  int gate[2];
  EXPECT_EQ(pipe(gate), 0);
  std::vector<pid_t> nodes;
  for (int node = 0; node < kNodes; ++node) {
    pid_t pid = fork();
    if (pid == 0) {
      close(gate[1]);
      char byte;
      while (read(gate[0], &byte, 1) > 0) {
      }
      _exit(PlayGamesOnNode(node));  // no destructors: the parent owns the directory
    }
    nodes.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);  // end of file at the gate: every node starts now
  return nodes;
}

using ScoreFileNodesTest = RecordsTest;

TEST_F(ScoreFileNodesTest, TwentyNodesFinishingGamesAtOnceLeaveTwentyIntactRecords) {
  for (pid_t pid : StartNodes()) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "node process status " << status;
  }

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
