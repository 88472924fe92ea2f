// The standings on a full score file: 32,767 records loaded, sorted by best score
// and by win ratio, and every percentage text made, against the plain bubble sort
// of the same records measured in the same run.
//
// Goal: load, both sorts and the texts in at most 20 ms, the sorts at least 100
// times faster than the bubble sort.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "door/session.h"
#include "support/test_machine.h"
#include "records/scorefile.h"
#include "records/standings.h"
#include "support/bubble_sort.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void PutInt16(std::string& bytes, int value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// A full file: names all different, counts and scores from small ranges so that
// there are plenty of ties.
std::string FullScoreFile() {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> games(0, 60), score(0, 600);
  std::string file;
  for (int i = 0; i < 32767; ++i) {
    std::string name = "CALLER " + std::to_string(i);
    name.resize(25, ' ');
    file += name;
    PutInt16(file, games(random));
    PutInt16(file, games(random));
    PutInt16(file, games(random) / 10);
    PutInt16(file, score(random));
  }
  return file;
}

size_t MakeAllPercentageTexts() {
  size_t characters = 0;
  for (int i = 0; i < recordCount; ++i) characters += WinPctText(PlayerTable[i]).size();
  return characters;
}

}  // namespace

int main() {
  pc::TestMachine machine(false);
  DoorSession.FullName = "NOBODY";
  machine.WriteFile("ZORSCORE.DAT", FullScoreFile());

  Clock::time_point start = Clock::now();
  LoadAllPlayers();
  double load = MillisecondsSince(start);
  start = Clock::now();
  SortByHiScore();
  SortByWinPct();
  double sorts = MillisecondsSince(start);
  start = Clock::now();
  size_t characters = MakeAllPercentageTexts();
  double texts = MillisecondsSince(start);
  std::vector<PlayerRecord> sorted = PlayerTable;

  LoadAllPlayers();
  start = Clock::now();
  BubbleSort(PlayerTable, [](const PlayerRecord& e) { return e.hiScore; });
  BubbleSort(PlayerTable, [](const PlayerRecord& e) { return WinRatio(e); });
  double bubble = MillisecondsSince(start);

  bool same = PlayerTable.size() == sorted.size();
  for (size_t i = 0; same && i < sorted.size(); ++i) same = PlayerTable[i].name == sorted[i].name;

  std::printf("records:                        %d\n", recordCount);
  std::printf("load (one read):                %8.2f ms\n", load);
  std::printf("both sorts:                     %8.2f ms\n", sorts);
  std::printf("percentage texts (%zu chars): %8.2f ms\n", characters, texts);
  std::printf("total:                          %8.2f ms   (goal: at most 20 ms)\n", load + sorts + texts);
  std::printf("plain bubble sorts:             %8.2f ms\n", bubble);
  std::printf("sorts faster than bubble sort:  %8.0f x   (goal: at least 100 x)\n", bubble / sorts);
  std::printf("same order as the bubble sort:  %s\n", same ? "yes" : "NO");
  return same ? 0 : 1;
}
