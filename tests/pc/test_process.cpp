// The real program as a sysop starts it: options, and a run on a pty as its terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <termios.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/caller_screen.h"

namespace {

constexpr auto kGiveUpAfter = std::chrono::seconds(60);

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads what is there, or waits up to timeoutMs for it; false at end of file.
bool ReadSome(int fd, std::string& into, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return true;
  char buffer[4096];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  into.append(buffer, static_cast<size_t>(n));
  return true;
}

// Takes what is left to read once the writer has gone.
void Drain(int fd, std::string& into) {
  for (;;) {
    size_t before = into.size();
    if (!ReadSome(fd, into, 50) || into.size() == before) return;
  }
}

int WaitForExit(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

[[noreturn]] void Exec(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(ZORBELLA_BINARY));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(ZORBELLA_BINARY, argv.data());
  _exit(127);
}

// Runs the program with pipes for its output and nothing on its input, in dir
// when one is given.
Outcome RunWithPipes(const std::vector<std::string>& args, const std::string& dir = "") {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    Exec(args);
  }
  close(out[1]);
  close(err[1]);
  Outcome outcome;
  while (ReadSome(out[0], outcome.out, 1000)) {
  }
  while (ReadSome(err[0], outcome.err, 1000)) {
  }
  close(out[0]);
  close(err[0]);
  outcome.status = WaitForExit(child);
  return outcome;
}

// A door directory of its own for one run.
class DoorDirectory {
 public:
  DoorDirectory() {
    char name[] = "/tmp/zorbella-process-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~DoorDirectory() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Runs the program on a new 80x25 pty as its terminal, in dir, until it ends;
// the terminal's output is rendered on screen.
int RunOnTerminal(const std::string& dir, const std::vector<std::string>& args, CallerScreen& screen) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return -1;
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm", 1);
    setenv("LANG", "C.UTF-8", 1);
    Exec(args);
  }
  std::string output;
  auto deadline = std::chrono::steady_clock::now() + kGiveUpAfter;
  while (ReadSome(master, output, 200)) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      ADD_FAILURE() << "the program did not end";
      break;
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      Drain(master, output);
      close(master);
      screen.FeedUtf8(output);
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }
  close(master);
  screen.FeedUtf8(output);
  return WaitForExit(child);
}

bool ScreenShows(const CallerScreen& screen, const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (screen.Row(row).find(text) != std::string::npos) return true;
  return false;
}

TEST(Process, HelpAndVersion) {
  Outcome help = RunWithPipes({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: zorbella [--com1 LINE] [--com2 LINE]\n", 0), 0u) << help.out;
  Outcome version = RunWithPipes({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "zorbella 2.07\n");
}

TEST(Process, ABadOptionIsRefusedWithUsage) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--com3", "/dev/ttyS2"}, {"--com1"}, {"door.sys"}, {"--com1=stdio"}}) {
    Outcome bad = RunWithPipes(args);
    EXPECT_EQ(bad.status, 2) << args[0];
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("Usage: zorbella"), std::string::npos) << bad.err;
  }
}

TEST(Process, WithoutItsConfigurationTheDoorSaysSoAndEnds) {
  DoorDirectory door;
  CallerScreen screen;
  RunOnTerminal(door.Path(), {"--com1", "/nonexistent/line", "--com2", "/nonexistent/line"}, screen);
  EXPECT_TRUE(ScreenShows(screen, "Could Not Read ZORBELL.CFG"));
}


// The door running on a pty as its console, optionally with its COM1 on a second
// pty whose far end plays the caller.
class RunningDoor {
 public:
  RunningDoor(const std::string& dir, const std::vector<std::string>& args, int callerMaster = -1)
      : callerMaster_(callerMaster) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    child_ = forkpty(&console_, nullptr, nullptr, &size);
    if (child_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm", 1);
      setenv("LANG", "C.UTF-8", 1);
      Exec(args);
    }
  }
  ~RunningDoor() {
    if (child_ > 0 && !ended_) {
      kill(child_, SIGKILL);
      WaitForExit(child_);
    }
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
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + kGiveUpAfter;
    while (waitpid(child_, &status, WNOHANG) != child_) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child_, SIGKILL);
        waitpid(child_, &status, 0);
        ADD_FAILURE() << "the program did not end";
        break;
      }
      Read(50);
    }
    ended_ = true;
    Read(50);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  void Signal(int number) { kill(child_, number); }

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

  pid_t child_ = -1;
  int console_ = -1;
  int callerMaster_;
  bool ended_ = false;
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
    close(master);
    close(slave);
  }
  void Type(const std::string& bytes) { (void)!write(master, bytes.data(), bytes.size()); }

  int master = -1;
  int slave = -1;
  std::string path;
};

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A door directory for a remote caller on COM1: ZORBELL.CFG, DOOR.SYS and the screens.
void PrepareRemoteCall(const std::string& dir) {
  WriteText(dir + "/ZORBELL.CFG", ".\r\nTest BBS\r\n0\r\nNONE\r\nNONE\r\n");
  const char* lines[] = {"COM1:", "2400", "8", "1", "N", "Y", "Y", "Y", "Y", "JOHN Q PUBLIC", "SPRINGFIELD",
                         "555-1234", "555-9876", "SECRET", "20", "42", "12/01/26", "3600", "60", "GR", "23", "N",
                         "1,2,3", "1", "12/31/99", "1", "Y", "5", "7", "0", "0", "0", ".", "", "FRED SMITH"};
  std::string doorSys;
  for (const char* line : lines) doorSys += std::string(line) + "\r\n";
  WriteText(dir + "/DOOR.SYS", doorSys);
  for (const char* screen : {"ZORWELC", "ZORWELCG", "INSTRUC", "INSTRUCG"})
    std::filesystem::copy_file(std::string(ZORBELLA_SCREENS) + "/" + screen, dir + "/" + screen);
}

TEST(Process, ACallerOnCom1PlaysThroughThePtyAndSigtermEndsTheDoor) {
  DoorDirectory door;
  PrepareRemoteCall(door.Path());
  CallerPty line;
  RunningDoor zorbella(door.Path(), {"--com1", line.path, "--com2", "/nonexistent/line"}, line.master);

  ASSERT_TRUE(zorbella.WaitFor([&] { return ScreenShows(zorbella.caller, "Press any key to continue"); }));
  EXPECT_TRUE(zorbella.WaitFor([&] { return ScreenShows(zorbella.console, "Press any key to continue"); }));
  line.Type("x");
  EXPECT_TRUE(zorbella.WaitFor([&] { return ScreenShows(zorbella.caller, "This is your first visit to ZORBELLA!!!"); }));
  EXPECT_TRUE(zorbella.WaitFor([&] { return ScreenShows(zorbella.console, "This is your first visit to ZORBELLA!!!"); }));

  zorbella.Signal(SIGTERM);
  EXPECT_EQ(zorbella.End(), 143);
}

TEST(Process, AfterSighupTheNextByteFindsTheCarrierLost) {
  DoorDirectory door;
  PrepareRemoteCall(door.Path());
  CallerPty line;
  RunningDoor zorbella(door.Path(), {"--com1", line.path, "--com2", "/nonexistent/line"}, line.master);

  ASSERT_TRUE(zorbella.WaitFor([&] { return ScreenShows(zorbella.caller, "Press any key to continue"); }));
  zorbella.Signal(SIGHUP);
  line.Type("x");
  EXPECT_TRUE(zorbella.WaitFor([&] { return ScreenShows(zorbella.console, "Lost Carrier!"); }));
  zorbella.End();
  EXPECT_FALSE(ScreenShows(zorbella.caller, "Lost Carrier!"));
}

TEST(Process, WithTheCallerOnStdioAStartUpFailureIsReportedOnStandardError) {
  DoorDirectory door;
  WriteText(door.Path() + "/ZORBELL.CFG", ".\r\nTest BBS\r\n0\r\nNONE\r\nNONE\r\n");
  Outcome run = RunWithPipes({"--com1", "stdio"}, door.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Could Not Read DOOR.SYS"), std::string::npos) << run.err;
}

// Writes to the caller's end of the line as fast as it takes bytes, until stopped
// (also when the test fails: the destructor stops and joins).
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

// A caller who floods the line cannot freeze the door: the sysop's F8 still acts
// at once (within a second; the bound is generous), and the caller is told and
// sent back.
TEST(Process, WhileTheCallerFloodsTheLineTheSysopsF8SendsHimBack) {
  DoorDirectory door;
  PrepareRemoteCall(door.Path());
  CallerPty line;
  int flags = fcntl(line.master, F_GETFL);
  fcntl(line.master, F_SETFL, flags | O_NONBLOCK);
  RunningDoor zorbella(door.Path(), {"--com1", line.path, "--com2", "/nonexistent/line"}, line.master);
  ASSERT_TRUE(zorbella.WaitFor([&] { return ScreenShows(zorbella.caller, "Press any key to continue"); }));

  LineFlood flood(line.master);
  zorbella.WaitFor([] { return false; }, std::chrono::seconds(2));
  auto pressed = std::chrono::steady_clock::now();
  zorbella.TypeOnConsole("\x1b[19~");  // F8
  bool told = zorbella.WaitFor([&] { return ScreenShows(zorbella.caller, "Returning You To The BBS"); },
                               std::chrono::seconds(10));
  auto took = std::chrono::steady_clock::now() - pressed;
  EXPECT_TRUE(told);
  EXPECT_LT(took, std::chrono::seconds(3)) << "F8 acted after "
                                           << std::chrono::duration<double>(took).count() << " s";
  // The door takes bytes at its line rate; the rest waits in the pty, so the
  // writer has filled the pty's buffer and then been held back.
  EXPECT_GT(flood.Written(), 8192u) << "the flood did not flow";
  EXPECT_EQ(zorbella.End(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(15));
  flood.Stop();
}

}  // namespace
