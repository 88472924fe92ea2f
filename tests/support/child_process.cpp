#include "support/child_process.h"

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "support/descriptor_io.h"

using Clock = std::chrono::steady_clock;

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t end = stat.rfind(')');
  if (end == std::string::npos) return -1;
  std::istringstream fields(stat.substr(end + 2));
  std::string field;
  long ticks = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n)
    if (n >= 14) ticks += std::stol(field);
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double CpuShareBesideASpinner(pid_t pid, std::chrono::milliseconds window) {
  DoorProcess spinner("/bin/sh", {"-c", "while :; do :; done"}, [] {});
  double before = CpuSeconds(pid), spinnerBefore = CpuSeconds(spinner.Pid());
  std::this_thread::sleep_for(window);
  double used = CpuSeconds(pid) - before, spun = CpuSeconds(spinner.Pid()) - spinnerBefore;
  if (spun <= 0) return used > 0 ? 1 : 0;
  return used / spun;
}

bool SignalPending(pid_t pid, int number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  unsigned long long bit = 1ULL << (number - 1);
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigPnd:", 0) != 0 && line.rfind("ShdPnd:", 0) != 0) continue;
    if (std::stoull(line.substr(7), nullptr, 16) & bit) return true;
  }
  return false;
}

bool HasOpen(pid_t pid, const std::string& path) {
  std::error_code error;
  std::filesystem::path file = std::filesystem::canonical(path, error);
  if (error) return false;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::filesystem::path target = std::filesystem::read_symlink(fd.path(), error);
    if (!error && target == file) return true;
  }
  return false;
}

bool OpenTerminalPty(int& master, int& slave) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  return openpty(&master, &slave, nullptr, nullptr, &size) == 0;
}

void BecomeTerminalsProcess(int master, int slave) {
  close(master);
  if (login_tty(slave) != 0) _exit(125);
}

DoorProcess::DoorProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::function<void()>& setUp) {
  pid_ = fork();
  if (pid_ != 0) return;
  setUp();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(program.c_str(), argv.data());
  _exit(127);
}

DoorProcess::~DoorProcess() {
  if (pid_ <= 0 || ended_) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool DoorProcess::Ended() {
  if (ended_) return true;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  ended_ = true;
  exited_ = WIFEXITED(status);
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

int DoorProcess::End(int fd, std::string* output) {
  std::string ignored;
  std::string& into = output ? *output : ignored;
  auto deadline = Clock::now() + kProcessGiveUpAfter;
  while (!Ended()) {
    if (Clock::now() > deadline) {
      ADD_FAILURE() << "the program did not end";
      return -1;
    }
    if (fd >= 0) {
      ReadSome(fd, into, 20);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  if (fd >= 0) Drain(fd, into);
  return status_;
}

void DoorProcess::Signal(int number) { kill(pid_, number); }
