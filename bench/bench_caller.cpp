// What the caller sees, measured on the real program as whole processes, each
// figure beside a floor of its kind measured in the same run: a minimal program
// that polls its line and echoes (bench/echo_floor.cpp), on a pty or a socket.
//
// For every wiring (stdio, stdio+utf8, socket, socket+telnet, socket+utf8,
// socket+telnet+utf8, connect-back, connect-back+telnet, a serial line on a pty):
//   (a) caller key to echo, median and p99 over 500 keys.   Goal: p99 <= 1 ms and
//                                                           within 1.5x its floor.
//   (b) exec to the complete title panel.                    Goal: <= 10 ms.
//   (e) a paste of 800 keys at 2400 bps: the longest gap
//       between two echoes.                                  Goal: <= 10 ms.
// and once:
//   (c) CPU of 100 remote doors waiting at a prompt together.  Goal: <= 1 % of one core.
//   (d) CPU of a door whose sysop terminal has gone away, beside the same door
//       with its terminal.                                     Goal: the same idle figure.
//   (f) CPU of a whole game, exec to exit, beside a floor program that moves
//       the same bytes over the same round trips (echo_floor replaying the
//       game's replies), on a pty and on a socket.              Goal: <= 2x the floor.
//
// The door runs as a BBS runs it, without a sysop terminal: the caller on
// standard input and output of a pty (stdio), on an inherited socket (fd:N), on
// a TCP connection the door makes back to a listener (tcp:), or on a pty's
// device path as a serial line; (d) gives it a terminal of its own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/bench_door.h"
#include "support/child_process.h"
#include "support/door_process.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeys = 500;
constexpr int kTitleRuns = 9;
constexpr int kDoors = 100;
constexpr int kIdleSeconds = 10;
constexpr int kTerminalSeconds = 5;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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

const std::vector<std::string> kRemoteDoor = {ZORBELLA_BINARY, "--com1", "stdio"};
const std::vector<std::string> kFloor = {BENCH_ECHO_FLOOR};

struct EchoFigures {
  double medianMs = 0, p99Ms = 0;
};

// Types keys one by one with short pauses, timing each to the first byte back.
// One key typed on fd, timed to the first byte back; -1 when nothing came.
double EchoMs(int fd, char key) {
  auto typed = Clock::now();
  (void)!write(fd, &key, 1);
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 1000) <= 0) return -1;
  double ms = MsSince(typed);
  Drain(fd, 0);
  return ms;
}

EchoFigures Figures(const std::vector<double>& latencies) {
  if (latencies.empty()) return {};
  return {Percentile(latencies, 0.5), Percentile(latencies, 0.99)};
}

// Types keys one by one with short pauses, alternately to the door and to its
// floor, so that both meet the same load of the machine.
void MeasureEchoes(int doorFd, int floorFd, const std::vector<char>& keys, EchoFigures& door, EchoFigures& floor) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int> pauseMs(1, 4);
  std::vector<double> doorMs, floorMs;
  for (int i = 0; i < kKeys; ++i) {
    char key = keys[static_cast<size_t>(i) % keys.size()];
    Drain(doorFd, pauseMs(random));
    double d = EchoMs(doorFd, key);
    if (d >= 0) doorMs.push_back(d);
    Drain(floorFd, pauseMs(random));
    double f = EchoMs(floorFd, key);
    if (f >= 0) floorMs.push_back(f);
  }
  door = Figures(doorMs);
  floor = Figures(floorMs);
}

// A child process on descriptors the parent sets up; killed when the object goes.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::function<void()>& setUp) {
    pid_ = fork();
    if (pid_ != 0) return;
    setUp();
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ~Child() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

 private:
  pid_t pid_ = -1;
};

// A program under measurement and the caller's end of its line.
struct Session {
  std::unique_ptr<PtyProcess> pty;
  std::unique_ptr<Child> child;
  int caller = -1;
  std::vector<int> owned;
  ~Session() {
    child.reset();
    pty.reset();
    for (int fd : owned) close(fd);
  }
};

// In a child: into dir, nothing on the standard descriptors, no terminal.
void Detach(const std::string& dir) {
  setsid();
  if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
  int null = open("/dev/null", O_RDWR);
  for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
}

// In a child: fd becomes the given descriptor, with close-on-exec off.
void Place(int fd, int as) {
  if (fd == as) {
    fcntl(fd, F_SETFD, 0);
  } else {
    dup2(fd, as);
  }
}

// A listener on 127.0.0.1 and its port.
int Listen(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  socklen_t length = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), length) != 0 || listen(fd, 4) != 0) return -1;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  port = ntohs(a.sin_port);
  return fd;
}

int AcceptWithin(int listener, int ms) {
  pollfd p{listener, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return -1;
  int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

// Two connected TCP sockets on loopback.
bool TcpPair(int fds[2]) {
  int port = 0;
  int listener = Listen(port);
  if (listener < 0) return false;
  fds[0] = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  bool connected = connect(fds[0], reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  fds[1] = connected ? AcceptWithin(listener, 1000) : -1;
  close(listener);
  int on = 1;
  setsockopt(fds[0], IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fds[1] >= 0;
}

std::vector<std::string> DoorOn(const std::string& line) { return {ZORBELLA_BINARY, "--com1", line}; }

void StartOnPty(Session& s, const std::string& dir, const std::vector<std::string>& args) {
  s.pty = std::make_unique<PtyProcess>(dir, args);
  s.caller = s.pty->Master();
}

// The program with both ends of a socket pair (or TCP pair) as its line: the
// door gets it as fd:5, the floor as standard input and output.
void StartOnSocket(Session& s, const std::string& dir, const std::vector<std::string>& args, bool tcp, bool floor) {
  int fds[2];
  if (tcp ? !TcpPair(fds) : socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
  s.child = std::make_unique<Child>(args, [&] {
    Detach(dir);
    if (floor) {
      dup2(fds[1], 0);
      dup2(fds[1], 1);
    } else {
      Place(fds[1], 5);
    }
  });
  close(fds[1]);
  s.caller = fds[0];
  s.owned.push_back(fds[0]);
}

// The door connecting back to a listener, as ENiGMA's socket doors run.
void StartConnectBack(Session& s, const std::string& dir, const std::string& options) {
  int port = 0;
  int listener = Listen(port);
  if (listener < 0) return;
  s.child = std::make_unique<Child>(DoorOn("tcp:127.0.0.1:" + std::to_string(port) + options), [&] { Detach(dir); });
  s.caller = AcceptWithin(listener, 5000);
  close(listener);
  if (s.caller >= 0) s.owned.push_back(s.caller);
}

// The door on a pty's device path, as on a serial port.
void StartOnSerialPty(Session& s, const std::string& dir) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  std::string path = ttyname(slave);
  s.child = std::make_unique<Child>(DoorOn(path), [&] { Detach(dir); });
  s.caller = master;
  s.owned = {master, slave};
}

enum class FloorKind { kPty, kSocket, kTcp };

struct Wiring {
  const char* name;
  FloorKind floor;
  std::function<void(Session&, const std::string&)> start;
};

std::vector<Wiring> Wirings() {
  auto stdio = [](std::string options) {
    return [options](Session& s, const std::string& dir) { StartOnPty(s, dir, DoorOn("stdio" + options)); };
  };
  auto socket = [](std::string options) {
    return [options](Session& s, const std::string& dir) {
      StartOnSocket(s, dir, DoorOn("fd:5" + options), false, false);
    };
  };
  auto connectBack = [](std::string options) {
    return [options](Session& s, const std::string& dir) { StartConnectBack(s, dir, options); };
  };
  return {
      {"stdio", FloorKind::kPty, stdio("")},
      {"stdio+utf8", FloorKind::kPty, stdio(",utf8")},
      {"socket", FloorKind::kSocket, socket("")},
      {"socket+telnet", FloorKind::kSocket, socket(",telnet")},
      {"socket+utf8", FloorKind::kSocket, socket(",utf8")},
      {"socket+telnet+utf8", FloorKind::kSocket, socket(",telnet,utf8")},
      {"connect-back", FloorKind::kTcp, connectBack("")},
      {"connect-back+telnet", FloorKind::kTcp, connectBack(",telnet")},
      {"serial line (pty)", FloorKind::kPty, [](Session& s, const std::string& dir) { StartOnSerialPty(s, dir); }},
  };
}

void StartFloor(Session& s, FloorKind kind) {
  if (kind == FloorKind::kPty) return StartOnPty(s, "", kFloor);
  StartOnSocket(s, "", kFloor, kind == FloorKind::kTcp, true);
}

// Exec to the first sight of text on the session's line, in ms; -1 when it never came.
double MsToText(const std::function<void(Session&)>& start, const std::string& text) {
  auto begin = Clock::now();
  Session s;
  start(s);
  std::string seen;
  if (s.caller < 0 || !WaitForText(s.caller, seen, text)) return -1;
  return MsSince(begin);
}

// Pastes 800 keys at once (a key and its erasure, so that each echoes) and
// returns the longest gap between two arrivals of echoes, in ms.
double LongestPasteGap(int fd) {
  std::string paste;
  for (int i = 0; i < 400; ++i) paste += "y\b";
  Drain(fd, 50);
  (void)!write(fd, paste.data(), paste.size());
  double longest = 0;
  auto last = Clock::now();
  bool first = true;
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 500) <= 0) break;  // the paste is over
    if (read(fd, buffer, sizeof buffer) <= 0) break;
    if (!first) longest = std::max(longest, MsSince(last));
    first = false;
    last = Clock::now();
  }
  return longest;
}

struct WiringFigures {
  EchoFigures echo, floorEcho;
  double titleMs = -1, floorTitleMs = -1, pasteGapMs = -1;
};

WiringFigures MeasureWiring(const Wiring& wiring, const std::string& dir) {
  WiringFigures f;
  std::vector<double> titles, floorTitles;
  for (int run = 0; run < kTitleRuns; ++run) {
    titles.push_back(MsToText([&](Session& s) { wiring.start(s, dir); }, " to continue"));
    floorTitles.push_back(MsToText([&](Session& s) { StartFloor(s, wiring.floor); }, "ready"));
  }
  f.titleMs = Percentile(titles, 0.5);
  f.floorTitleMs = Percentile(floorTitles, 0.5);

  Session door;
  wiring.start(door, dir);
  std::string seen;
  if (door.caller < 0 || !WaitForText(door.caller, seen, " to continue")) return f;
  (void)!write(door.caller, "x", 1);
  if (!WaitForText(door.caller, seen, "View the rules? [")) return f;
  Drain(door.caller, 50);
  Session floor;
  StartFloor(floor, wiring.floor);
  std::string ready;
  if (floor.caller < 0 || !WaitForText(floor.caller, ready, "ready")) return f;
  MeasureEchoes(door.caller, floor.caller, {'y', '\b'}, f.echo, f.floorEcho);  // echo, then erase it
  f.pasteGapMs = LongestPasteGap(door.caller);
  return f;
}

std::string Ratio(double value, double floor) {
  if (floor <= 0) return "floor below the measuring resolution";
  char text[32];
  std::snprintf(text, sizeof text, "%.1fx the floor", value / floor);
  return text;
}

const char* Verdict(bool met) { return met ? "ok" : "MISSED"; }

void BenchWirings(const std::string& dir) {
  std::printf("(a) key to echo over %d keys, (b) exec to the complete title panel (median of %d),\n"
              "(e) longest gap in a paste of 800 keys at 2400 bps; each beside its floor of the same kind.\n",
              kKeys, kTitleRuns);
  std::printf("%-20s %9s %9s %9s %6s %9s %9s %9s  %s\n", "wiring", "echo med", "echo p99", "floor p99", "ratio",
              "title", "floor", "paste gap", "goals (p99<=1ms, <=1.5x, title<=10ms, gap<=10ms)");
  for (const Wiring& wiring : Wirings()) {
    WiringFigures f = MeasureWiring(wiring, dir);
    double ratio = f.floorEcho.p99Ms > 0 ? f.echo.p99Ms / f.floorEcho.p99Ms : 0;
    bool met = f.echo.p99Ms > 0 && f.echo.p99Ms <= 1.0 && ratio <= 1.5 && f.titleMs >= 0 && f.titleMs <= 10.0 &&
               f.pasteGapMs >= 0 && f.pasteGapMs <= 10.0;
    std::printf("%-20s %7.3fms %7.3fms %7.3fms %5.2fx %7.2fms %7.2fms %7.2fms  %s\n", wiring.name, f.echo.medianMs,
                f.echo.p99Ms, f.floorEcho.p99Ms, ratio, f.titleMs, f.floorTitleMs, f.pasteGapMs, Verdict(met));
  }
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
    if (!WaitForText(doors[i]->Master(), seen, " to continue")) return (void)std::puts("(c) a door did not start");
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
    if (!WaitForText(callerMaster, seen, " to continue")) {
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

// A whole game's run: a program started on a pty or a socket, its CPU taken
// from its exit (user + system, in ms).
class TimedRun {
 public:
  TimedRun(const std::vector<std::string>& args, const std::string& dir, bool socket) {
    int fds[2] = {-1, -1};
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (socket) {
      if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
      pid_ = fork();
    } else {
      pid_ = forkpty(&caller_, nullptr, nullptr, &size);
    }
    if (pid_ == 0) {
      if (socket) {
        Detach(dir);
        dup2(fds[1], 0);
        dup2(fds[1], 1);
      } else if (!dir.empty() && chdir(dir.c_str()) != 0) {
        _exit(126);
      }
      setenv("TERM", "xterm", 1);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    if (socket) {
      close(fds[1]);
      caller_ = fds[0];
    }
  }
  ~TimedRun() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (caller_ >= 0) close(caller_);
  }
  TimedRun(const TimedRun&) = delete;
  TimedRun& operator=(const TimedRun&) = delete;

  int Caller() const { return caller_; }

  // Waits (up to 30 s) for the program to end, reading its line meanwhile; its
  // CPU in ms, or -1 when it did not end.
  double CpuMsAtExit() {
    if (pid_ <= 0) return -1;
    auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
      rusage usage{};
      int status = 0;
      pid_t done = wait4(pid_, &status, WNOHANG, &usage);
      if (done == pid_) {
        reaped_ = true;
        auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
        return ms(usage.ru_utime) + ms(usage.ru_stime);
      }
      Drain(caller_, 10);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int caller_ = -1;
  bool reaped_ = false;
};

// The caller of a recorded game: every stretch of bytes the door sent between
// two answers, and the answers.
struct GameRecord {
  std::vector<std::string> replies;  // replies[0] before the first answer
  std::vector<std::string> answers;  // answers[i] comes after replies[i]
};

class RecordingCaller : public CallerSide {
 public:
  RecordingCaller(int fd, GameRecord& record) : fd_(fd), record_(record) {}
  bool Read(std::string& seen, int timeoutMs) override {
    seen_ = &seen;
    return ReadSome(fd_, seen, timeoutMs);
  }
  void Answer(const std::string& answer) override {
    record_.replies.push_back(seen_->substr(cut_));
    cut_ = seen_->size();
    record_.answers.push_back(answer);
    Send(fd_, answer);
  }
  // What came after the last answer, once the line has ended.
  void Finish() {
    std::string rest;
    while (ReadSome(fd_, rest, 2000)) {
    }
    record_.replies.push_back(seen_->substr(cut_) + rest);
  }

 private:
  int fd_;
  GameRecord& record_;
  std::string* seen_ = nullptr;
  size_t cut_ = 0;
};

// The replies as echo_floor replays them: each one's length in four bytes, then its bytes.
std::string WriteReplies(const GameRecord& record) {
  std::string path = "/tmp/zorbella-bench-replies-" + std::to_string(getpid());
  std::string text;
  for (const std::string& reply : record.replies) {
    uint32_t n = static_cast<uint32_t>(reply.size());
    text.append(reinterpret_cast<const char*>(&n), sizeof n);
    text += reply;
  }
  WriteText(path, text);
  return path;
}

// Reads from fd until count bytes have come; false when they do not within 5 s.
bool ReadCount(int fd, size_t count) {
  std::string got;
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (got.size() < count && Clock::now() < deadline) ReadSome(fd, got, 100);
  return got.size() >= count;
}

struct GameFigures {
  double doorMs = -1, floorMs = -1;
  size_t bytes = 0, trips = 0;
};

// One game by the door, then the floor moving the same replies over the same answers.
GameFigures MeasureGame(const std::string& dir, bool socket) {
  GameFigures f;
  GameRecord record;
  {
    TimedRun door(socket ? DoorOn("fd:0") : kRemoteDoor, dir, socket);
    RecordingCaller caller(door.Caller(), record);
    std::string seen;
    if (door.Caller() < 0 || !PlayOneGame(caller, seen)) return f;
    caller.Finish();
    f.doorMs = door.CpuMsAtExit();
  }
  for (const std::string& reply : record.replies) f.bytes += reply.size();
  f.trips = record.answers.size();
  std::string replies = WriteReplies(record);
  {
    TimedRun floor({BENCH_ECHO_FLOOR, replies}, "", socket);
    bool complete = ReadCount(floor.Caller(), record.replies[0].size());
    for (size_t i = 0; complete && i < record.answers.size(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // as the player pauses
      Send(floor.Caller(), record.answers[i]);
      complete = ReadCount(floor.Caller(), record.replies[i + 1].size());
    }
    if (complete) f.floorMs = floor.CpuMsAtExit();
  }
  unlink(replies.c_str());
  return f;
}

void BenchWholeGame(const std::string& dir) {
  constexpr int kGames = 11;
  for (bool socket : {false, true}) {
    std::vector<double> door, floor, ratio;
    GameFigures last;
    for (int game = 0; game < kGames; ++game) {
      GameFigures f = MeasureGame(dir, socket);
      if (f.doorMs < 0 || f.floorMs <= 0) continue;
      door.push_back(f.doorMs);
      floor.push_back(f.floorMs);
      ratio.push_back(f.doorMs / f.floorMs);
      last = f;
    }
    if (door.empty()) {
      std::printf("(f) a whole game on a %s: no game could be measured\n", socket ? "socket" : "pty");
      continue;
    }
    double r = Percentile(ratio, 0.5);
    std::printf("(f) a whole game on a %s (%zu bytes, %zu round trips), median of %zu: door %.2f ms CPU, "
                "floor %.2f ms; %.2fx the floor (goal <= 2x) %s\n",
                socket ? "socket" : "pty", last.bytes, last.trips, door.size(), Percentile(door, 0.5),
                Percentile(floor, 0.5), r, Verdict(r <= 2.0));
  }
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  std::string dir = PrepareDoorDirectory();
  // "game" measures only the whole game (f).
  bool gameOnly = argc > 1 && std::string(argv[1]) == "game";
  if (!gameOnly) {
    BenchWirings(dir);
    BenchManyWaitingDoors(dir);
    BenchLostTerminal(dir);
  }
  BenchWholeGame(dir);
  std::filesystem::remove_all(dir);
  return 0;
}
