// What the caller sees, measured on the real program as whole processes on ptys,
// each figure beside a floor measured in the same run: a minimal program that
// polls its pty and echoes (bench/echo_floor.cpp).
//
//   (a) caller key to echo on a pty, median and p99 over 500 keys.  Goal: p99 <= 1 ms.
//   (b) exec to the title panel on the caller's line.                Goal: <= 10 ms.
//   (c) CPU of 100 remote doors waiting at a prompt together.        Goal: <= 1 % of one core.
//   (d) CPU of a door whose sysop terminal has gone away, beside the same door
//       with its terminal.                                           Goal: the same idle figure.
//
// The door runs as a BBS runs it: the caller on standard input and output of a pty
// (--com1 stdio), no sysop terminal; (d) gives it a terminal of its own and the
// caller on a second pty as COM1.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeys = 500;
constexpr int kDoors = 100;
constexpr int kIdleSeconds = 10;
constexpr int kTerminalSeconds = 5;
constexpr auto kGiveUp = std::chrono::seconds(30);

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A child process on a pty of its own; it is killed when the object goes.
class PtyProcess {
 public:
  PtyProcess(const std::string& dir, const std::vector<std::string>& args) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm", 1);
      setenv("LANG", "C.UTF-8", 1);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~PtyProcess() {
    CloseMaster();
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  int Master() const { return master_; }
  pid_t Pid() const { return pid_; }
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
};

// Reads from fd until text has arrived; false when it does not come in time.
bool WaitForText(int fd, const std::string& text, std::string& seen) {
  auto deadline = Clock::now() + kGiveUp;
  while (seen.find(text) == std::string::npos) {
    if (Clock::now() > deadline) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

// Reads whatever more comes within waitMs.
void Drain(int fd, int waitMs) {
  char buffer[4096];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, waitMs) > 0 && read(fd, buffer, sizeof buffer) > 0) {
  }
}

double TotalCpu(const std::vector<pid_t>& pids) {
  double total = 0;
  for (pid_t pid : pids) total += CpuSeconds(pid);
  return total;
}

// CPU the processes use together over the given time, as a percentage of one
// core; their ptys are drained meanwhile so that nobody blocks on output.
double CpuShare(const std::vector<pid_t>& pids, const std::vector<int>& fds, int seconds) {
  double before = TotalCpu(pids);
  auto start = Clock::now();
  auto end = start + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    for (int fd : fds) Drain(fd, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  double wall = std::chrono::duration<double>(Clock::now() - start).count();
  return 100.0 * (TotalCpu(pids) - before) / wall;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * (values.size() - 1) + 0.5)];
}

// A door directory for a remote caller: ZORBELL.CFG, DOOR.SYS and the screens.
std::string PrepareDoorDirectory() {
  char name[] = "/tmp/zorbella-bench-XXXXXX";
  std::string dir = mkdtemp(name);
  std::ofstream(dir + "/ZORBELL.CFG", std::ios::binary) << ".\r\nBench BBS\r\n0\r\nNONE\r\nNONE\r\n";
  const char* lines[] = {"COM1:", "2400", "8", "1", "N", "Y", "Y", "Y", "Y", "JOHN Q PUBLIC", "SPRINGFIELD",
                         "555-1234", "555-9876", "SECRET", "20", "42", "12/01/26", "3600", "60", "GR", "23", "N",
                         "1,2,3", "1", "12/31/99", "1", "Y", "5", "7", "0", "0", "0", ".", "", "FRED SMITH"};
  std::ofstream doorSys(dir + "/DOOR.SYS", std::ios::binary);
  for (const char* line : lines) doorSys << line << "\r\n";
  for (const char* screen : {"ZORWELC", "ZORWELCG", "INSTRUC", "INSTRUCG"})
    std::filesystem::copy_file(std::string(ZORBELLA_SCREENS) + "/" + screen, dir + "/" + screen);
  return dir;
}

const std::vector<std::string> kRemoteDoor = {ZORBELLA_BINARY, "--com1", "stdio"};
const std::vector<std::string> kFloor = {BENCH_ECHO_FLOOR};

struct EchoFigures {
  double medianMs = 0, p99Ms = 0;
};

// Types keys one by one with short pauses, timing each to the first byte back.
EchoFigures MeasureEcho(int fd, const std::vector<char>& keys) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int> pauseMs(1, 4);
  std::vector<double> latencies;
  for (int i = 0; i < kKeys; ++i) {
    Drain(fd, pauseMs(random));
    char key = keys[static_cast<size_t>(i) % keys.size()];
    auto typed = Clock::now();
    (void)!write(fd, &key, 1);
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    latencies.push_back(MsSince(typed));
    Drain(fd, 0);
  }
  if (latencies.empty()) return {};
  return {Percentile(latencies, 0.5), Percentile(latencies, 0.99)};
}

// Exec to the first sight of text on the process's pty.
double MsToText(const std::string& dir, const std::vector<std::string>& args, const std::string& text) {
  auto start = Clock::now();
  PtyProcess process(dir, args);
  std::string seen;
  if (!WaitForText(process.Master(), text, seen)) return -1;
  return MsSince(start);
}

std::string Ratio(double value, double floor) {
  if (floor <= 0) return "floor below the measuring resolution";
  char text[32];
  std::snprintf(text, sizeof text, "%.1fx the floor", value / floor);
  return text;
}

void BenchEcho(const std::string& dir) {
  PtyProcess door(dir, kRemoteDoor);
  std::string seen;
  if (!WaitForText(door.Master(), " to continue", seen)) return (void)std::puts("(a) the door did not start");
  (void)!write(door.Master(), "x", 1);
  if (!WaitForText(door.Master(), "View the rules? [", seen)) return (void)std::puts("(a) no rules prompt");
  Drain(door.Master(), 50);
  EchoFigures doorEcho = MeasureEcho(door.Master(), {'y', '\b'});  // echo, then erase it

  PtyProcess floor("", kFloor);
  std::string ready;
  WaitForText(floor.Master(), "ready", ready);
  EchoFigures floorEcho = MeasureEcho(floor.Master(), {'y', '\b'});

  std::printf("(a) key to echo over %d keys: median %.3f ms, p99 %.3f ms (goal p99 <= 1 ms); "
              "floor median %.3f ms, p99 %.3f ms; p99 %s\n",
              kKeys, doorEcho.medianMs, doorEcho.p99Ms, floorEcho.medianMs, floorEcho.p99Ms,
              Ratio(doorEcho.p99Ms, floorEcho.p99Ms).c_str());
}

void BenchTitlePanel(const std::string& dir) {
  std::vector<double> door, floor;
  for (int run = 0; run < 5; ++run) {
    door.push_back(MsToText(dir, kRemoteDoor, "Version 2.07"));
    floor.push_back(MsToText("", kFloor, "ready"));
  }
  double d = Percentile(door, 0.5), f = Percentile(floor, 0.5);
  std::printf("(b) exec to the title panel on the caller's line: %.2f ms (median of 5, goal <= 10 ms); "
              "floor (exec to first byte) %.2f ms; %s\n",
              d, f, Ratio(d, f).c_str());
}

void BenchManyWaitingDoors(const std::string& dir) {
  std::vector<std::unique_ptr<PtyProcess>> doors, floors;
  std::vector<pid_t> doorPids, floorPids;
  std::vector<int> doorFds, floorFds;
  for (int i = 0; i < kDoors; ++i) {
    doors.push_back(std::make_unique<PtyProcess>(dir, kRemoteDoor));
    floors.push_back(std::make_unique<PtyProcess>("", kFloor));
  }
  for (int i = 0; i < kDoors; ++i) {
    std::string seen;
    if (!WaitForText(doors[i]->Master(), " to continue", seen)) return (void)std::puts("(c) a door did not start");
    doorPids.push_back(doors[i]->Pid());
    doorFds.push_back(doors[i]->Master());
    floorPids.push_back(floors[i]->Pid());
    floorFds.push_back(floors[i]->Master());
  }
  double door = CpuShare(doorPids, doorFds, kIdleSeconds);
  double floor = CpuShare(floorPids, floorFds, kIdleSeconds);
  std::printf("(c) %d remote doors waiting at a prompt: %.3f %% of one core together over %d s (goal <= 1 %%); "
              "%d echo floors %.3f %%; %s\n",
              kDoors, door, kIdleSeconds, kDoors, floor, Ratio(door, floor).c_str());
}

// The door with a sysop terminal and the caller on a second pty as COM1.
void BenchLostTerminal(const std::string& dir) {
  int callerMaster = -1, callerSlave = -1;
  if (openpty(&callerMaster, &callerSlave, nullptr, nullptr, nullptr) != 0) return;
  fcntl(callerMaster, F_SETFD, FD_CLOEXEC);
  fcntl(callerSlave, F_SETFD, FD_CLOEXEC);
  std::string line = ttyname(callerSlave);
  {
    PtyProcess door(dir, {ZORBELLA_BINARY, "--com1", line});
    std::string seen;
    if (!WaitForText(callerMaster, " to continue", seen)) {
      std::puts("(d) the door did not start");
    } else {
      double with = CpuShare({door.Pid()}, {door.Master(), callerMaster}, kTerminalSeconds);
      door.CloseMaster();
      double without = CpuShare({door.Pid()}, {callerMaster}, kTerminalSeconds);
      PtyProcess floor("", kFloor);
      double floorShare = CpuShare({floor.Pid()}, {floor.Master()}, kTerminalSeconds);
      std::printf("(d) a waiting door with its sysop terminal: %.3f %% of one core; after the terminal has gone: "
                  "%.3f %% (goal: the same); echo floor %.3f %%; %s\n",
                  with, without, floorShare, Ratio(without, floorShare).c_str());
    }
  }
  close(callerMaster);
  close(callerSlave);
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  std::string dir = PrepareDoorDirectory();
  BenchEcho(dir);
  BenchTitlePanel(dir);
  BenchManyWaitingDoors(dir);
  BenchLostTerminal(dir);
  std::filesystem::remove_all(dir);
  return 0;
}
