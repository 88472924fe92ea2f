// The league's speed: `zorbella league toss` of 100 snapshots of 1,000 players
// (and of 50, to show it grows linearly) as whole processes beside the floor of
// starting the program; a board's snapshot of 32,767 players (`send`); and the
// caller's exit with a league of 100,000 players: as whole processes on a pty,
// the door's exit (the caller's last answer to the door's end) with the league
// beside the same exit without ZORLEAG.CFG, in turns in the same run; and the
// door's exit hook alone, timed in-process on the test machine.
//
// Goals: the toss of 100 x 1,000 within 1 s, growing linearly; the exit adds at
// most 20 ms; the snapshot within 50 ms.
#include <poll.h>
#include <signal.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "door/session.h"
#include "game/league_hooks.h"
#include "league/packet_text.h"
#include "league/registry.h"
#include "league/snapshot.h"
#include "support/bench_door.h"
#include "support/door_process.h"
#include "support/temp_directory.h"
#include "support/test_machine.h"
#include "support/text_files.h"
#include "league/league_config.h"
#include "league/league_standings.h"
#include "tools/league_door.h"
#include "tools/league_store.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Keys {
  std::string pub;
  std::string sec;
};

Keys NewKeys() {
  unsigned char pub[32];
  unsigned char sec[64];
  league::MakeKeyPair(pub, sec);
  return {std::string(reinterpret_cast<char*>(pub), 32), std::string(reinterpret_cast<char*>(sec), 64)};
}

std::string Record(int i) {
  std::string name = "PLAYER " + std::to_string(i);
  name.resize(25, ' ');
  for (int value : {i % 300, i % 200, i % 7, i % 5000}) {
    name.push_back(static_cast<char>(value & 0xFF));
    name.push_back(static_cast<char>(value >> 8));
  }
  return name;
}

std::string Records(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += Record(i);
  return bytes;
}

// A member board ME in dir whose inbox holds the registry and boards snapshots
// of players each; returns nothing, the files are there.
void MakeLeague(const std::string& dir, int boards, int players) {
  fs::create_directories(dir + "/in");
  Keys coordinator = NewKeys();
  Keys me = NewKeys();
  WriteText(dir + "/ZORLEAG.KEY", "ZORBELLA-KEY 1\npublic " + league::HexOf(me.pub) + "\nsecret " +
                                      league::HexOf(me.sec) + "\n");
  fs::permissions(dir + "/ZORLEAG.KEY", fs::perms::owner_read | fs::perms::owner_write);
  WriteText(dir + "/ZORLEAG.CFG", "LEAGUE BENCH-2027\nBOARD ME\nCOORDINATOR " + league::HexOf(coordinator.pub) +
                                      "\nOUTBOX out\nINBOX in\nBULLETIN ZORLEAG.TXT\nANSI ZORLEAG.ANS\nPAGE ZORLEAG.HTM\n");
  league::Registry registry{"BENCH-2027", 1, {{"ME", me.pub, "2:250/1", false}}};
  std::vector<league::Snapshot> snapshots;
  std::vector<league::SnapshotRow> rows = league::RowsOfRecords(Records(players));
  std::vector<Keys> keys;
  for (int b = 0; b < boards; ++b) {
    char tag[8];
    std::snprintf(tag, sizeof tag, "B%03d", b);
    keys.push_back(NewKeys());
    registry.members.push_back({tag, keys.back().pub, "2:250/" + std::to_string(b + 2), false});
    snapshots.push_back({"BENCH-2027", tag, 1, 1, keys.back().pub, rows});
  }
  WriteText(dir + "/in/REGISTRY-1.zlr", league::RegistryText(registry, coordinator.sec));
  for (int b = 0; b < boards; ++b)
    WriteText(dir + "/in/" + snapshots[b].tag + "-1-1.zlp", league::SnapshotText(snapshots[b], keys[b].sec));
}

double MillisecondsOf(const std::vector<std::string>& args, const std::string& dir = "") {
  auto start = Clock::now();
  PipedRun run = RunWithPipes(args, dir);
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (run.status != 0) std::fprintf(stderr, "%s", run.err.c_str());
  return ms;
}

double Toss(int boards, int players) {
  TempDirectory dir;
  MakeLeague(dir.Path(), boards, players);
  return MillisecondsOf({"league", "--dir", dir.Path(), "toss"});
}

// The door's exit hook on the test machine, ms; without ZORLEAG.CFG when bare.
double ExitHook(const std::string& leagueDir, bool bare) {
  pc::TestMachine machine;
  if (!bare) {
    for (const auto& entry : fs::directory_iterator(leagueDir))
      fs::copy(entry.path(), machine.Dir() + "/" + entry.path().filename().string(), fs::copy_options::recursive);
  }
  machine.WriteFile("ZORSCORE.DAT", Records(100));
  InstallLeagueHooks();
  auto start = Clock::now();
  LeagueHooks.AtExit();
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  LeagueHooks = {};
  return ms;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Reads until text has come after from; false at the end of the line or after 30 s.
bool WaitAfter(CallerSide& caller, std::string& seen, const std::string& text, size_t from) {
  auto deadline = Clock::now() + std::chrono::seconds(30);
  while (seen.find(text, from) == std::string::npos)
    if (Clock::now() > deadline || !caller.Read(seen, 50)) return false;
  return true;
}

// One whole call on a pty in the door directory: a game played, then from the
// caller's last answer (Enter at "View Player Data?", or with a league at "View
// League Top 5?") the time to "Returning to" (the door's exit work: bulletins,
// files closed, the league's snapshot and files) and to the door's end (when
// the pty's far side closes; the door waits for its last text to go out first,
// up to a second). False when the call did not go as it should.
struct ExitTimes {
  double work = -1;
  double end = -1;
};

bool ExitOfACall(const std::string& dir, bool league, ExitTimes& times) {
  PtyProcess door(dir, {ZORBELLA_BINARY, "--com1", "stdio"});
  PlainCaller caller(door.Master());
  std::string seen;
  if (!PlayOneGame(caller, seen)) return false;
  auto answered = Clock::now();
  size_t from = seen.size();
  if (league) {
    if (!WaitAfter(caller, seen, "View League Top 5? [", from) || !WaitAfter(caller, seen, "]: ", from)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    from = seen.size();
    caller.Answer("N\r");
    answered = Clock::now();
  }
  if (!WaitAfter(caller, seen, "Returning to", from)) return false;
  times.work = std::chrono::duration<double, std::milli>(Clock::now() - answered).count();
  auto deadline = answered + std::chrono::seconds(30);
  while (caller.Read(seen, 50))
    if (Clock::now() > deadline) return false;
  times.end = std::chrono::duration<double, std::milli>(Clock::now() - answered).count();
  return league == (seen.find("View League Top 5?") != std::string::npos);
}

// The door's exit, as whole processes, with the league in leagueDir (ZORLEAG.CFG
// and its state there) and in a door directory without one, in turns.
void ExitOnThePty(const std::string& leagueDir, const std::string& bareDir) {
  constexpr int kRuns = 15;
  ExitTimes ignored;
  ExitOfACall(bareDir, false, ignored);  // each once first, the caches warm
  ExitOfACall(leagueDir, true, ignored);
  std::vector<double> bareWork, bareEnd, leagueWork, leagueEnd;
  bool complete = true;
  for (int run = 0; run < kRuns; ++run) {
    ExitTimes bare, withLeague;
    complete = ExitOfACall(bareDir, false, bare) && complete;
    complete = ExitOfACall(leagueDir, true, withLeague) && complete;
    bareWork.push_back(bare.work);
    bareEnd.push_back(bare.end);
    leagueWork.push_back(withLeague.work);
    leagueEnd.push_back(withLeague.end);
  }
  std::printf("caller's exit on a pty, from his last answer, median of %d in turns%s:\n", kRuns,
              complete ? "" : " (SOME CALLS FAILED)");
  std::printf("  to \"Returning to\": without ZORLEAG.CFG %.1f ms, league of 100,000 players %.1f ms (worst %.1f)\n",
              Median(bareWork), Median(leagueWork), *std::max_element(leagueWork.begin(), leagueWork.end()));
  std::printf("  added by the league: %.1f ms (goal at most 20 ms)\n", Median(leagueWork) - Median(bareWork));
  std::printf("  to the door's end (its last text waited out): without %.1f ms, with the league %.1f ms\n",
              Median(bareEnd), Median(leagueEnd));
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  setvbuf(stdout, nullptr, _IOLBF, 0);
  league::CryptoReady();
  double floor = MillisecondsOf({"league", "--help"});
  std::printf("floor (the program started, --help): %.1f ms\n", floor);
  double toss50 = Toss(50, 1000);
  double toss100 = Toss(100, 1000);
  std::printf("toss of  50 snapshots x 1000 players: %.1f ms\n", toss50);
  std::printf("toss of 100 snapshots x 1000 players: %.1f ms (goal 1000 ms; ratio to 50: %.2f)\n", toss100,
              toss100 / toss50);

  TempDirectory board;
  MakeLeague(board.Path(), 0, 0);
  WriteText(board.Path() + "/ZORSCORE.DAT", Records(32767));
  double send = MillisecondsOf({"league", "--dir", board.Path(), "send"});
  std::printf("send of a snapshot of 32767 players: %.1f ms, %.1f ms above the floor (goal 50 ms)\n", send,
              send - floor);

  TempDirectory league;
  MakeLeague(league.Path(), 100, 1000);
  MillisecondsOf({"league", "--dir", league.Path(), "toss"});
  {
    league::LeagueConfig config;
    std::string why;
    league::ParseLeagueConfig(ReadText(league.Path() + "/ZORLEAG.CFG"), config, why);
    tools::HeldLeague held;
    auto start = Clock::now();
    tools::LoadHeldLeague(league.Path() + "/LEAGUE", config, held, why, true);
    auto loaded = Clock::now();
    Standings standings = league::LeagueStandings(held.state, held.registry);
    auto ranked = Clock::now();
    std::printf("  of which: the held league read %.1f ms, ranked %.1f ms (%zu players)\n",
                std::chrono::duration<double, std::milli>(loaded - start).count(),
                std::chrono::duration<double, std::milli>(ranked - loaded).count(), standings.Count());
  }
  {
    // The same league in a door directory a caller calls, beside one without.
    std::string leagueDoor = PrepareDoorDirectory(Records(100));
    std::string bareDoor = PrepareDoorDirectory(Records(100));
    for (const char* name : {"ZORLEAG.CFG", "ZORLEAG.KEY", "LEAGUE"})
      fs::copy(league.Path() + "/" + name, leagueDoor + "/" + name, fs::copy_options::recursive);
    ExitOnThePty(leagueDoor, bareDoor);
    fs::remove_all(leagueDoor);
    fs::remove_all(bareDoor);
  }
  double bare = ExitHook(league.Path(), true);
  double withLeague = ExitHook(league.Path(), false);
  std::printf("caller's exit hook, league of 100,000 players: %.1f ms; without ZORLEAG.CFG: %.2f ms (goal +20 ms)\n",
              withLeague, bare);
  return 0;
}
