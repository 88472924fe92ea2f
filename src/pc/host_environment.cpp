// Keys, drawing, sleeping and the shell on the real host.
#include "pc/host_environment.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace pc {
namespace {

constexpr auto kDevicePollInterval = std::chrono::milliseconds(1);
constexpr auto kDrawInterval = std::chrono::milliseconds(5);
constexpr int kHardwareWaitMs = 2;     // the program waits on CTS or the transmitter
constexpr int kUnwatchedLineMs = 10;   // a line with no descriptor to wait on
// A line holds sent bytes back for a few milliseconds and pushes them out at the
// next pump point after that; a machine that has just sent wakes in time for it,
// rather than waiting on a flush that a stalled caller could block for good.
constexpr int kOutputDrainMs = 12;
constexpr auto kRecentOutput = std::chrono::milliseconds(250);
constexpr int64_t kMicrosPerSecond = 1000000;

const char* ShellPath() {
  const char* shell = std::getenv("SHELL");
  return shell && *shell ? shell : "/bin/sh";
}

// The child gets the signals' usual meaning back before it becomes the shell.
[[noreturn]] void ExecShell() {
  const int signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP};
  for (int s : signals) signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const char* shell = ShellPath();
  execl(shell, shell, static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace

void HostEnvironment::Feed(Machine& machine) {
  if (!terminal_) return;
  uint16_t key = 0;
  while (machine.keys.HasRoom() && terminal_->ReadKey(key)) machine.keys.Push(key);
}

bool HostEnvironment::ShouldPollDevices() {
  Clock::time_point now = Clock::now();
  if (now - lastDevicePoll_ < kDevicePollInterval) return false;
  lastDevicePoll_ = now;
  return true;
}

void HostEnvironment::Present(Machine& machine) {
  if (!machine.video.dirty) return;
  if (Clock::now() - lastDraw_ < kDrawInterval) return;
  Draw(machine);
}

void HostEnvironment::Draw(Machine& machine) {
  lastDraw_ = Clock::now();
  if (!machine.video.dirty) return;
  machine.video.dirty = false;
  if (!terminal_) return;
  const VideoMemory& v = machine.video;
  terminal_->Draw(v.cells, v.row, v.col, v.cursorShape);
}

void HostEnvironment::Idle(Machine& machine) {
  Draw(machine);
  Sleep(machine);
  lastDevicePoll_ = Clock::now();
}

// No later than the next whole second of the PC's clock, so that every rule on
// the whole-second clock sees its second on time.
int HostEnvironment::SleepTimeoutMs(Machine& machine) const {
  int64_t now = machine.clock.NowMicros();
  int64_t intoSecond = ((now % kMicrosPerSecond) + kMicrosPerSecond) % kMicrosPerSecond;
  int timeout = static_cast<int>((kMicrosPerSecond - intoSecond + 999) / 1000);
  if (machine.WaitingOnPorts()) timeout = std::min(timeout, kHardwareWaitMs);
  for (WatchedLine* line : lines_) {
    if (line->WaitDescriptor() < 0) timeout = std::min(timeout, kUnwatchedLineMs);
    if (line->SentWithin(kRecentOutput)) timeout = std::min(timeout, kOutputDrainMs);
  }
  return std::max(timeout, 1);
}

// Sleeps until a key or a byte arrives, a signal comes, or the timeout passes.
// A line is waited on only while its caller is there and its UART has room.
void HostEnvironment::Sleep(Machine& machine) {
  std::vector<pollfd> fds;
  if (terminal_ && machine.keys.HasRoom()) fds.push_back({terminal_->KeyDescriptor(), POLLIN, 0});
  for (WatchedLine* line : lines_) {
    bool wanted = line->TakeAskedForBytes();
    if (!wanted || line->WaitDescriptor() < 0 || !line->CarrierDetect()) continue;
    fds.push_back({line->WaitDescriptor(), POLLIN, 0});
  }
  poll(fds.data(), fds.size(), SleepTimeoutMs(machine));
}

// The sysop's screen and keyboard are there when the PC runs on a terminal.
bool HostEnvironment::LocalConsolePresent() { return terminal_ != nullptr; }

void HostEnvironment::RunShell(Machine& machine) {
  if (!terminal_) return;  // no local console to run it on
  Draw(machine);
  terminal_->Suspend();
  pid_t child = fork();
  if (child == 0) ExecShell();
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  terminal_->Resume();
  machine.video.dirty = true;
  Draw(machine);
}

}  // namespace pc
