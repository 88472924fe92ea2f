// The real program as a sysop starts it: options, and a run on a pty as its terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <termios.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/caller_screen.h"
#include "support/door_process.h"
#include "support/file_locked_elsewhere.h"

namespace {

// In the child: the usual terminal settings for a door run on a terminal.
void UseXtermInUtf8() {
  setenv("TERM", "xterm", 1);
  setenv("LANG", "C.UTF-8", 1);
}

// Runs the program on a new 80x25 pty as its terminal, in dir, until it ends;
// the terminal's output is rendered on screen.
int RunOnTerminal(const std::string& dir, const std::vector<std::string>& args, CallerScreen& screen) {
  int master = -1, slave = -1;
  if (!OpenTerminalPty(master, slave)) return -1;
  DoorProcess door(ZORBELLA_BINARY, args, [&] {
    BecomeTerminalsProcess(master, slave);
    if (chdir(dir.c_str()) != 0) _exit(126);
    UseXtermInUtf8();
  });
  close(slave);
  std::string output;
  int status = door.End(master, &output);
  close(master);
  screen.FeedUtf8(output);
  return status;
}

TEST(Process, HelpAndVersion) {
  PipedRun help = RunWithPipes({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: zorbella [--com1 LINE] [--com2 LINE] [--drive X=DIR]...\n", 0), 0u) << help.out;
  PipedRun version = RunWithPipes({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "zorbella 2.07\n");
}

TEST(Process, ABadOptionIsOneLineNamingItAndPointingToHelp) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--com3", "/dev/ttyS2"}, "zorbella: unknown option \"--com3\"; see zorbella --help\n"},
      {{"--com1"}, "zorbella: --com1 needs a LINE; see zorbella --help\n"},
      {{"door.sys"}, "zorbella: unknown option \"door.sys\"; see zorbella --help\n"},
      {{"--com1=stdio"}, "zorbella: unknown option \"--com1=stdio\"; see zorbella --help\n"},
      {{"league", "--bogus"}, "zorbella league: unknown option \"--bogus\"; see zorbella league --help\n"},
      {{"league", "send", "--dir"}, "zorbella league: --dir needs a value; see zorbella league --help\n"},
  };
  for (const auto& [args, said] : cases) {
    PipedRun bad = RunWithPipes(args);
    EXPECT_EQ(bad.status, 2) << args[0];
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, said);
  }
}

TEST(Process, DashHIsHelpAndHelpNamesTheFilesTheDoorReads) {
  PipedRun help = RunWithPipes({"-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, RunWithPipes({"--help"}).out);
  for (const char* tool : {"scores", "league"})
    EXPECT_EQ(RunWithPipes({tool, "-h"}).out, RunWithPipes({tool, "--help"}).out) << tool;
  for (const char* file : {"ZORBELL.CFG", "DOOR.SYS", "DOOR32.SYS", "PCBOARD.SYS", "DUMMYLOK.DAT", "ZORSCORE.DAT",
                           "ZORWELC", "INSTRUCG", "ZORHOST.CFG", "zorbella try"})
    EXPECT_NE(help.out.find(file), std::string::npos) << file;
}

TEST(Process, WithoutItsConfigurationTheDoorSaysSoAndEnds) {
  TempDirectory door;
  CallerScreen screen;
  RunOnTerminal(door.Path(), {"--com1", "/nonexistent/line", "--com2", "/nonexistent/line"}, screen);
  EXPECT_TRUE(screen.Shows("Could Not Read ZORBELL.CFG"));
}


// The door running on a pty as its console, optionally with its COM1 on a second
// pty whose far end plays the caller.
class RunningDoor {
 public:
  RunningDoor(const std::string& dir, const std::vector<std::string>& args, int callerMaster = -1)
      : callerMaster_(callerMaster) {
    int terminal = -1;
    EXPECT_TRUE(OpenTerminalPty(console_, terminal));  // without one the child ends with 125
    process_.emplace(ZORBELLA_BINARY, args, [&] {
      BecomeTerminalsProcess(console_, terminal);
      if (chdir(dir.c_str()) != 0) _exit(126);
      UseXtermInUtf8();
    });
    close(terminal);
  }
  ~RunningDoor() {
    process_.reset();  // killed first, so it never sees its terminal hang up
    if (console_ >= 0) close(console_);
  }

  // Reads both screens until the condition holds or the time is up.
  bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(30)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Read(100);
    }
    return true;
  }

  // Waits for the program to end and returns its status.
  int End() {
    auto deadline = std::chrono::steady_clock::now() + kProcessGiveUpAfter;
    while (!process_->Ended()) {
      if (std::chrono::steady_clock::now() > deadline) {
        process_->Signal(SIGKILL);
        ADD_FAILURE() << "the program did not end";
        break;
      }
      Read(50);
    }
    Read(50);
    return process_->End();
  }

  void Signal(int number) { process_->Signal(number); }
  pid_t Pid() const { return process_->Pid(); }
  // The sysop resizes the window (the door gets SIGWINCH).
  void ResizeConsole(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(console_, TIOCSWINSZ, &size);
  }
  void WriteConsole(const std::string& bytes) { (void)!write(console_, bytes.data(), bytes.size()); }

  // The sysop's window closes: the console pty's master goes away.
  void CloseConsole() {
    close(console_);
    console_ = -1;
  }

  // Waits for the end as End does; seconds receives how long that took.
  int EndTimed(double& seconds) {
    auto start = std::chrono::steady_clock::now();
    int status = End();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status;
  }

  // Keys typed on the sysop's terminal.
  void TypeOnConsole(const std::string& bytes) { (void)!write(console_, bytes.data(), bytes.size()); }

  CallerScreen console;
  CallerScreen caller;

 private:
  void Read(int timeoutMs) {
    pollfd fds[2] = {{console_, POLLIN, 0}, {callerMaster_, POLLIN, 0}};
    if (poll(fds, callerMaster_ >= 0 ? 2 : 1, timeoutMs) <= 0) return;
    char buffer[4096];
    if (fds[0].revents & POLLIN) {
      ssize_t n = read(console_, buffer, sizeof buffer);
      if (n > 0) console.FeedUtf8(std::string_view(buffer, static_cast<size_t>(n)));
    }
    if (callerMaster_ >= 0 && (fds[1].revents & POLLIN)) {
      ssize_t n = read(callerMaster_, buffer, sizeof buffer);
      if (n > 0) caller.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    }
  }

  std::optional<DoorProcess> process_;
  int console_ = -1;
  int callerMaster_;
};

// The caller's end of a pty pair; the door opens the other end by its path.
struct CallerPty {
  CallerPty() {
    openpty(&master, &slave, nullptr, nullptr, nullptr);
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    path = ttyname(slave);
  }
  ~CallerPty() {
    HangUp();
    close(slave);
  }
  void Type(const std::string& bytes) { (void)!write(master, bytes.data(), bytes.size()); }
  // The caller's terminal goes away, as a modem's hang-up does.
  void HangUp() {
    if (master >= 0) close(master);
    master = -1;
  }

  int master = -1;
  int slave = -1;
  std::string path;
};

// A door directory for a remote caller on COM1: ZORBELL.CFG, DOOR.SYS and the screens.
void PrepareRemoteCall(const std::string& dir) {
  WriteText(dir + "/ZORBELL.CFG", ".\r\nTest BBS\r\n0\r\nNONE\r\nNONE\r\n");
  WriteText(dir + "/DOOR.SYS", DoorSysText("COM1:", "2400", "JOHN Q PUBLIC", "."));
  CopyScreens(dir);
}

TEST(Process, ACallerOnCom1PlaysThroughThePtyAndSigtermEndsTheDoor) {
  TempDirectory door;
  PrepareRemoteCall(door.Path());
  CallerPty line;
  RunningDoor zorbella(door.Path(), {"--com1", line.path, "--com2", "/nonexistent/line"}, line.master);

  ASSERT_TRUE(zorbella.WaitFor([&] { return zorbella.caller.Shows("Press any key to continue"); }));
  EXPECT_TRUE(zorbella.WaitFor([&] { return zorbella.console.Shows("Press any key to continue"); }));
  line.Type("x");
  EXPECT_TRUE(zorbella.WaitFor([&] { return zorbella.caller.Shows("This is your first visit to ZORBELLA!!!"); }));
  EXPECT_TRUE(zorbella.WaitFor([&] { return zorbella.console.Shows("This is your first visit to ZORBELLA!!!"); }));

  zorbella.Signal(SIGTERM);
  EXPECT_EQ(zorbella.End(), 143);
}

TEST(Process, WithTheCallerOnStdioAStartUpFailureIsReportedOnStandardError) {
  TempDirectory door;
  WriteText(door.Path() + "/ZORBELL.CFG", ".\r\nTest BBS\r\n0\r\nNONE\r\nNONE\r\n");
  PipedRun run = RunWithPipes({"--com1", "stdio"}, door.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Could Not Read DOOR.SYS"), std::string::npos) << run.err;
}

// Writes to the caller's end of the line as fast as it takes bytes, until stopped
// (also when the test fails: the destructor stops and joins).
// Bytes after which a flood has filled every buffer between caller and door.
constexpr size_t kFloodInFull = 1 << 20;

class LineFlood {
 public:
  explicit LineFlood(int fd) : thread_([this, fd] { Run(fd); }) {}
  ~LineFlood() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  size_t Written() const { return written_; }

 private:
  void Run(int fd) {
    std::string junk(4096, 'x');
    while (!stop_) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 10) <= 0 || !(p.revents & POLLOUT)) continue;
      ssize_t n = write(fd, junk.data(), junk.size());
      if (n > 0) written_ += static_cast<size_t>(n);
    }
  }

  std::atomic<bool> stop_{false};
  std::atomic<size_t> written_{0};
  std::thread thread_;
};

// A caller who floods the line cannot freeze the door: the sysop's F8 still acts,
// and the caller is told and sent back. The flood never ends, so a door that
// read its line before its console would never act on F8 nor end: the bounds
// below are far above what the door takes (milliseconds for F8, a few seconds
// to end) and a loaded machine does not reach them.
TEST(Process, WhileTheCallerFloodsTheLineTheSysopsF8SendsHimBack) {
  TempDirectory door;
  PrepareRemoteCall(door.Path());
  CallerPty line;
  int flags = fcntl(line.master, F_GETFL);
  fcntl(line.master, F_SETFL, flags | O_NONBLOCK);
  RunningDoor zorbella(door.Path(), {"--com1", line.path, "--com2", "/nonexistent/line"}, line.master);
  ASSERT_TRUE(zorbella.WaitFor([&] { return zorbella.caller.Shows("Press any key to continue"); }));

  LineFlood flood(line.master);
  // Far more than the pty and the door's own buffers hold: the door is in the
  // middle of the flood.
  zorbella.WaitFor([&] { return flood.Written() > kFloodInFull; });
  auto pressed = std::chrono::steady_clock::now();
  zorbella.TypeOnConsole("\x1b[19~");  // F8
  bool told = zorbella.WaitFor([&] { return zorbella.caller.Shows("Returning You To The BBS"); },
                               std::chrono::seconds(20));
  auto took = std::chrono::steady_clock::now() - pressed;
  EXPECT_TRUE(told);
  EXPECT_LT(took, std::chrono::seconds(10)) << "F8 acted after "
                                           << std::chrono::duration<double>(took).count() << " s";
  // The door takes bytes at its line rate; the rest waits in the pty, so the
  // writer has filled the pty's buffer and then been held back.
  EXPECT_GT(flood.Written(), 8192u) << "the flood did not flow";
  EXPECT_EQ(zorbella.End(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(30));
  flood.Stop();
}

}  // namespace

namespace {

// A generous bound for "within a second" (the door takes milliseconds), so that
// a busy machine never fails it: a door that missed the hang-up would sit at its
// prompt until the caller's time ran out, minutes later.
constexpr double kHangUpBoundSeconds = 10.0;

// The door with its caller on standard input and output over two pipes and no
// terminal at all, as a BBS that pipes a door's I/O runs it.
class PipedDoor {
 public:
  PipedDoor(const std::string& dir, const std::vector<std::string>& args) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
      ADD_FAILURE() << "no pipes for the door";
      return;
    }
    process_.emplace(ZORBELLA_BINARY, args, [&] {
      setsid();  // no controlling terminal
      dup2(in[0], 0);
      dup2(out[1], 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
      if (chdir(dir.c_str()) != 0) _exit(126);
    });
    close(in[0]);
    close(out[1]);
    toDoor_ = in[1];
    fromDoor_ = out[0];
  }
  ~PipedDoor() {
    process_.reset();
    CloseInput();
    if (fromDoor_ >= 0) close(fromDoor_);
  }

  bool WaitForText(const std::string& text) {
    return ::WaitForText(fromDoor_, received_, text, 0, std::chrono::seconds(30));
  }
  void CloseInput() {
    if (toDoor_ >= 0) close(toDoor_);
    toDoor_ = -1;
  }
  void Signal(int number) {
    if (process_) process_->Signal(number);
  }
  int EndTimed(double& seconds) {
    auto start = std::chrono::steady_clock::now();
    seconds = 0;
    if (!process_) return -1;
    while (!process_->Ended()) {
      if (std::chrono::steady_clock::now() - start > kProcessGiveUpAfter) break;
      ReadSome(fromDoor_, received_, 20);
    }
    int status = process_->Ended() ? process_->End() : -1;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status;
  }

 private:
  std::optional<DoorProcess> process_;
  int toDoor_ = -1;
  int fromDoor_ = -1;
  std::string received_;
};

std::string ScoreFileBytes(const std::string& dir) { return ReadText(dir + "/ZORSCORE.DAT"); }

const std::string kOneRecord = "JOHN Q PUBLIC" + std::string(12, ' ') + std::string("\x03\0\x02\0\x01\0\x78\0", 8);

void PrepareRemoteCallWithRecord(const std::string& dir) {
  PrepareRemoteCall(dir);
  WriteText(dir + "/ZORSCORE.DAT", kOneRecord);
}

TEST(ProcessHangup, ClosingTheCallersPtyAtAPromptEndsTheDoorWithinASecond) {
  TempDirectory door;
  PrepareRemoteCallWithRecord(door.Path());
  CallerPty line;
  RunningDoor zorbella(door.Path(), {"--com1", line.path}, line.master);
  ASSERT_TRUE(zorbella.WaitFor([&] { return zorbella.caller.Shows("Press any key to continue"); }));

  line.HangUp();
  double took = 0;
  EXPECT_EQ(zorbella.EndTimed(took), 0);
  EXPECT_LT(took, kHangUpBoundSeconds);
  EXPECT_TRUE(zorbella.console.Shows("Lost Carrier!"));
  EXPECT_EQ(ScoreFileBytes(door.Path()), kOneRecord);
}

TEST(ProcessHangup, ClosingTheSocketPeerOfAnFdLineEndsTheDoorWithinASecond) {
  TempDirectory door;
  PrepareRemoteCallWithRecord(door.Path());
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  fcntl(pair[0], F_SETFD, FD_CLOEXEC);  // the caller's end stays with the test
  RunningDoor zorbella(door.Path(), {"--com1", "fd:" + std::to_string(pair[1])}, pair[0]);
  close(pair[1]);
  ASSERT_TRUE(zorbella.WaitFor([&] { return zorbella.caller.Shows("Press any key to continue"); }));

  close(pair[0]);
  double took = 0;
  EXPECT_EQ(zorbella.EndTimed(took), 0);
  EXPECT_LT(took, kHangUpBoundSeconds);
  EXPECT_EQ(ScoreFileBytes(door.Path()), kOneRecord);
}

TEST(ProcessHangup, EndOfFileOnStdioAndSighupWithoutATerminalAreTheCallersHangUp) {
  for (bool bySignal : {false, true}) {
    TempDirectory door;
    PrepareRemoteCallWithRecord(door.Path());
    PipedDoor zorbella(door.Path(), {"--com1", "stdio"});
    ASSERT_TRUE(zorbella.WaitForText(" to continue"));

    if (bySignal)
      zorbella.Signal(SIGHUP);
    else
      zorbella.CloseInput();
    double took = 0;
    EXPECT_EQ(zorbella.EndTimed(took), 0) << (bySignal ? "SIGHUP" : "end of file");
    EXPECT_LT(took, kHangUpBoundSeconds);
    EXPECT_EQ(ScoreFileBytes(door.Path()), kOneRecord);
  }
}

TEST(ProcessHangup, AHangUpOrSigtermWhileTheScoreFileIsLockedElsewhereEndsTheDoorWithinASecond) {
  for (bool byTerm : {false, true}) {
    TempDirectory door;
    PrepareRemoteCallWithRecord(door.Path());
    FileLockedElsewhere other(door.Path() + "/ZORSCORE.DAT");
    ASSERT_TRUE(other.Locked());
    CallerPty line;
    RunningDoor zorbella(door.Path(), {"--com1", line.path}, line.master);
    ASSERT_TRUE(zorbella.WaitFor([&] { return zorbella.caller.Shows("Press any key to continue"); }));
    line.Type("x");  // on to the score file, whose lock the other program holds
    zorbella.WaitFor([&] { return HasOpen(zorbella.Pid(), door.Path() + "/ZORSCORE.DAT"); });

    if (byTerm)
      zorbella.Signal(SIGTERM);
    else
      line.HangUp();
    double took = 0;
    EXPECT_EQ(zorbella.EndTimed(took), byTerm ? 143 : 0);
    EXPECT_LT(took, kHangUpBoundSeconds);
    EXPECT_FALSE(zorbella.caller.Shows("first visit"));
    EXPECT_EQ(ScoreFileBytes(door.Path()), kOneRecord);
  }
}

TEST(ProcessHangup, AScoreFileLockedElsewhereForOverTenSecondsIsARunTimeError) {
  TempDirectory door;
  PrepareRemoteCallWithRecord(door.Path());
  FileLockedElsewhere other(door.Path() + "/ZORSCORE.DAT");
  ASSERT_TRUE(other.Locked());
  CallerPty line;
  RunningDoor zorbella(door.Path(), {"--com1", line.path}, line.master);
  ASSERT_TRUE(zorbella.WaitFor([&] { return zorbella.caller.Shows("Press any key to continue"); }));
  line.Type("x");

  double took = 0;
  EXPECT_EQ(zorbella.EndTimed(took), 1);
  EXPECT_GT(took, 10.0);
  EXPECT_TRUE(zorbella.caller.Shows("Error # =  70"));
  EXPECT_EQ(ScoreFileBytes(door.Path()), kOneRecord);
}

// The sysop's window closes in the middle of a chat: the chat ends, the door does
// not spin on the dead terminal, and the caller plays on.
TEST(ProcessHangup, TheSysopTerminalClosedMidChatNeitherSpinsNorDropsTheCaller) {
  TempDirectory door;
  PrepareRemoteCallWithRecord(door.Path());
  CallerPty line;
  RunningDoor zorbella(door.Path(), {"--com1", line.path}, line.master);
  ASSERT_TRUE(zorbella.WaitFor([&] { return zorbella.caller.Shows("Press any key to continue"); }));
  ASSERT_TRUE(zorbella.WaitFor([&] { return zorbella.console.Shows("Press any key to continue"); }));
  zorbella.WriteConsole("\x1b[21~");  // F10: chat
  ASSERT_TRUE(zorbella.WaitFor([&] { return zorbella.caller.Shows("Hi, This is FRED SMITH"); }));

  zorbella.CloseConsole();
  bool shown = false;  // the chat's end answers no prompt: the caller's key does (once the chat has ended)
  for (int tries = 0; tries < 30 && !shown; ++tries) {
    line.Type("x");
    shown = zorbella.WaitFor([&] { return zorbella.caller.Shows("View the rules?"); }, std::chrono::seconds(1));
  }
  EXPECT_TRUE(shown);
  double share = CpuShareBesideASpinner(zorbella.Pid(), std::chrono::seconds(2));
  EXPECT_LT(share, 0.1) << "the door's CPU over 2 s without the terminal, as a share of a spinning process's";

  line.Type("y");
  EXPECT_TRUE(zorbella.WaitFor([&] { return zorbella.caller.Shows("]: Y"); }));
  EXPECT_FALSE(zorbella.caller.Shows("Lost Carrier!"));
  zorbella.Signal(SIGTERM);
  EXPECT_EQ(zorbella.End(), 143);
}

TEST(ProcessHangup, SighupWithASysopTerminalIsTheTerminalsNotTheCallers) {
  TempDirectory door;
  PrepareRemoteCallWithRecord(door.Path());
  CallerPty line;
  RunningDoor zorbella(door.Path(), {"--com1", line.path}, line.master);
  ASSERT_TRUE(zorbella.WaitFor([&] { return zorbella.caller.Shows("Press any key to continue"); }));

  zorbella.Signal(SIGHUP);
  zorbella.WaitFor([&] { return !SignalPending(zorbella.Pid(), SIGHUP); });
  line.Type("x");
  EXPECT_TRUE(zorbella.WaitFor([&] { return zorbella.caller.Shows("View the rules?"); }));
  EXPECT_FALSE(zorbella.caller.Shows("Lost Carrier!"));
  zorbella.Signal(SIGTERM);
  EXPECT_EQ(zorbella.End(), 143);
}

}  // namespace

namespace {

TEST(ProcessTerminal, ASysopTerminalBelow80x25IsToldSoAndTheScreenComesBackWhenItGrows) {
  TempDirectory door;
  PrepareRemoteCall(door.Path());
  CallerPty line;
  RunningDoor zorbella(door.Path(), {"--com1", line.path}, line.master);
  ASSERT_TRUE(zorbella.WaitFor([&] { return zorbella.console.Shows("Press any key to continue"); }));

  zorbella.ResizeConsole(24, 70);
  EXPECT_TRUE(zorbella.WaitFor([&] { return zorbella.console.Shows("ZORBELLA needs 80x25; this terminal is 70x24"); }));
  EXPECT_FALSE(zorbella.console.Shows("Press any key to continue"));

  zorbella.ResizeConsole(25, 80);
  EXPECT_TRUE(zorbella.WaitFor([&] { return zorbella.console.Shows("Press any key to continue"); }));
  EXPECT_TRUE(zorbella.WaitFor([&] { return zorbella.console.Shows("JOHN Q PUBLIC"); })) << "the status line is back";
  EXPECT_FALSE(zorbella.console.Shows("ZORBELLA needs"));
  zorbella.Signal(SIGTERM);
  EXPECT_EQ(zorbella.End(), 143);
}

}  // namespace
