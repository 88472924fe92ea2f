#include "support/tmux_terminal.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/descriptor_io.h"

namespace {

constexpr auto kLookEvery = std::chrono::milliseconds(100);

// Runs tmux with args and returns what it wrote; no shell in between.
std::string RunTool(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return "";
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(null, 2);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  while (ReadSome(out[0], text, 5000)) {
  }
  close(out[0]);
  waitpid(child, nullptr, 0);
  return text;
}

std::string UniqueServerName() {
  static std::atomic<int> count{0};
  return "zorbella-test-" + std::to_string(getpid()) + "-" + std::to_string(count++);
}

}  // namespace

TmuxTerminal::TmuxTerminal(const std::string& command, int cols, int rows)
    : server_(UniqueServerName()), config_("/tmp/" + server_ + ".conf") {
  std::ofstream(config_) << "set -g status off\nset -g remain-on-exit on\nset -g default-terminal screen\n";
  Tmux({"new-session", "-d", "-x", std::to_string(cols), "-y", std::to_string(rows), "-s", "test",
        "env LANG=C.UTF-8 TERM=screen " + command});
}

TmuxTerminal::~TmuxTerminal() {
  Tmux({"kill-server"});
  unlink(config_.c_str());
}

std::string TmuxTerminal::Tmux(const std::vector<std::string>& args) const {
  std::vector<std::string> all = {"env", "LANG=C.UTF-8", "tmux", "-u", "-L", server_, "-f", config_};
  all.insert(all.end(), args.begin(), args.end());
  return RunTool(all);
}

std::vector<std::string> TmuxTerminal::Rows() const {
  std::string text = Tmux({"capture-pane", "-p", "-t", "test"});
  std::vector<std::string> rows(1);
  for (char ch : text) {
    if (ch == '\n') {
      rows.emplace_back();
    } else {
      rows.back() += ch;
    }
  }
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

std::string TmuxTerminal::Row(int n) const {
  std::vector<std::string> rows = Rows();
  return n >= 1 && n <= static_cast<int>(rows.size()) ? rows[n - 1] : "";
}

bool TmuxTerminal::Shows(const std::string& text) const {
  for (const std::string& row : Rows()) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

bool TmuxTerminal::WaitFor(const std::string& text, std::chrono::seconds limit) const {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!Shows(text)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kLookEvery);
  }
  return true;
}

void TmuxTerminal::SendKeys(const std::vector<std::string>& keys, bool literal) const {
  std::vector<std::string> args = {"send-keys", "-t", "test"};
  if (literal) args.push_back("-l");
  args.insert(args.end(), keys.begin(), keys.end());
  Tmux(args);
}

int TmuxTerminal::WaitForExit(std::chrono::seconds limit) const {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    std::string state = Tmux({"display-message", "-p", "-t", "test", "#{pane_dead} #{pane_dead_status}"});
    if (state.rfind("1 ", 0) == 0) return std::atoi(state.c_str() + 2);
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(kLookEvery);
  }
}
