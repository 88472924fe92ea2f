// The benchmarks' door on a pty.
#include "support/bench_door.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

PtyProcess::PtyProcess(const std::string& dir, const std::vector<std::string>& args) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ != 0) return;
  if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
  setenv("TERM", "xterm", 1);
  setenv("LANG", "C.UTF-8", 1);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

PtyProcess::~PtyProcess() {
  CloseMaster();
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

void PtyProcess::CloseMaster() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

std::string PrepareDoorDirectory(const std::string& scoreFile) {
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
  if (!scoreFile.empty()) std::ofstream(dir + "/ZORSCORE.DAT", std::ios::binary) << scoreFile;
  return dir;
}
