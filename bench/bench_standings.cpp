// The standings on a full score file: 32,767 records loaded, sorted by best score
// and by win ratio, and every percentage text made, against the plain bubble sort
// of the same records measured in the same run; the standings model's one read
// and both rankings; and, on the caller's line, the whole program on a pty from
// the caller's key at the rules prompt to the complete Top 5 screen, beside the
// time to read the file's bytes on the same machine.
//
// Goals: load, both sorts and the texts in at most 20 ms, the sorts at least 100
// times faster than the bubble sort; the Top 5 on the caller's line within 10 ms.
//
// Usage: bench_standings [PROGRAM]  - PROGRAM is the door to time on the line
// (another build of it, to compare); the one of this build when none is given.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "door/session.h"
#include "support/test_machine.h"
#include "records/scorefile.h"
#include "game/standings_screens.h"
#include "records/standings_model.h"
#include "support/bench_door.h"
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

constexpr int kLineRuns = 15;

// Waits for text among the bytes that come from now on.
bool WaitForNewText(int fd, const std::string& text) {
  std::string seen;
  return WaitForText(fd, seen, text);
}

// The caller's answer at the rules prompt (N, then Enter, timed from the Enter)
// to the end of the Top 5 screen (its "Press any key" prompt after both lists);
// -1 when it did not come.
double TopFiveMs(const std::string& program, const std::string& dir) {
  PtyProcess door(dir, {program, "--com1", "stdio"});
  int fd = door.Master();
  if (!WaitForNewText(fd, "continue")) return -1;
  (void)!write(fd, " ", 1);
  if (!WaitForNewText(fd, "]:  ")) return -1;
  (void)!write(fd, "N", 1);
  if (!WaitForNewText(fd, "N")) return -1;
  Clock::time_point typed = Clock::now();
  (void)!write(fd, "\r", 1);
  if (!WaitForNewText(fd, "continue")) return -1;
  return MillisecondsSince(typed);
}

// The host's time to read the file's bytes in one read, open to close.
double ReadBytesMs(const std::string& path) {
  Clock::time_point start = Clock::now();
  std::string bytes(std::filesystem::file_size(path), '\0');
  int fd = open(path.c_str(), O_RDONLY);
  ssize_t got = fd < 0 ? -1 : read(fd, bytes.data(), bytes.size());
  if (fd >= 0) close(fd);
  double ms = MillisecondsSince(start);
  return got <= 0 ? -1 : ms;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BenchCallersLine(const std::string& program, const std::string& scoreFile) {
  std::string dir = PrepareDoorDirectory(scoreFile);
  std::vector<double> topFive, readBytes;
  for (int run = 0; run < kLineRuns; ++run) {
    topFive.push_back(TopFiveMs(program, dir));
    readBytes.push_back(ReadBytesMs(dir + "/ZORSCORE.DAT"));
  }
  std::filesystem::remove_all(dir);
  bool complete = std::find(topFive.begin(), topFive.end(), -1.0) == topFive.end();
  double median = Median(topFive);
  double worst = *std::max_element(topFive.begin(), topFive.end());
  double floor = Median(readBytes);
  std::printf("on the caller's line (%s):\n", program.c_str());
  std::printf("  key to complete Top 5, median: %8.2f ms   (goal: at most 10 ms)\n", median);
  std::printf("  key to complete Top 5, worst:  %8.2f ms   over %d runs%s\n", worst, kLineRuns,
              complete ? "" : "  (SOME RUNS GOT NO TOP 5)");
  std::printf("  reading the file's bytes:      %8.2f ms   (floor; median %.0f x the floor)\n", floor,
              median / floor);
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  std::string program = argc > 1 ? argv[1] : ZORBELLA_BINARY;
  pc::TestMachine machine(false);
  DoorSession.FullName = "NOBODY";
  std::string scoreFile = FullScoreFile();
  machine.WriteFile("ZORSCORE.DAT", scoreFile);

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

  start = Clock::now();
  Standings standings = LoadStandings();
  double model = MillisecondsSince(start);
  for (size_t i = 0; same && i < sorted.size(); ++i) {
    same = standings.NameAt(StandingsOrder::kByWinPct, i) == sorted[i].name;
  }

  std::printf("records:                        %d\n", recordCount);
  std::printf("load (one read):                %8.2f ms\n", load);
  std::printf("both sorts:                     %8.2f ms\n", sorts);
  std::printf("percentage texts (%zu chars): %8.2f ms\n", characters, texts);
  std::printf("total:                          %8.2f ms   (goal: at most 20 ms)\n", load + sorts + texts);
  std::printf("plain bubble sorts:             %8.2f ms\n", bubble);
  std::printf("sorts faster than bubble sort:  %8.0f x   (goal: at least 100 x)\n", bubble / sorts);
  std::printf("model: one read, both rankings: %8.2f ms\n", model);
  std::printf("same order as the bubble sort:  %s\n", same ? "yes" : "NO");
  BenchCallersLine(program, scoreFile);
  return same ? 0 : 1;
}
