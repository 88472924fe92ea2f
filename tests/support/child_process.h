// The program under test as a child process that is always ended: a test that
// stops early kills it (SIGKILL), so no process outlives its test. Also the pty
// a child can take as its terminal.
//
// Example:
//   DoorProcess door(ZORBELLA_BINARY, {"--com1", "stdio"}, [&] { /* child set-up */ });
//   EXPECT_EQ(door.End(callerFd, &seen), 0);
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// How long a test waits for the program before it counts as hung.
constexpr auto kProcessGiveUpAfter = std::chrono::seconds(60);

// Opens a new 80x25 pty for a program to run on as its terminal; false when
// none can be had.
bool OpenTerminalPty(int& master, int& slave);
// In a child (a DoorProcess set-up): makes slave its controlling terminal and its
// standard input, output and error, as forkpty does, and closes master.
void BecomeTerminalsProcess(int master, int slave);

// CPU time (user + system) a process has used so far, in seconds; -1 when it
// cannot be read.
double CpuSeconds(pid_t pid);
// The CPU time a process uses over window as a share of what a process that
// never rests, started beside it, gets in the same window: near 1 for a program
// that spins, near 0 for one that waits. Both share the same scheduler, so a
// loaded machine lowers the two alike instead of failing the test.
double CpuShareBesideASpinner(pid_t pid, std::chrono::milliseconds window);
// True while signal number has been sent to the process and not yet taken.
bool SignalPending(pid_t pid, int number);
// True while one of the process's descriptors is the file at path.
bool HasOpen(pid_t pid, const std::string& path);

// The program as a child process; a test that ends early kills it (SIGKILL), so
// no process outlives its test.
class DoorProcess {
 public:
  // Forks; the child runs setUp (its descriptors, directory and environment)
  // and then becomes program with the given arguments.
  DoorProcess(const std::string& program, const std::vector<std::string>& args,
              const std::function<void()>& setUp);
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  // True once the program has ended (its status is then kept).
  bool Ended();
  // True once the program has ended by exiting rather than by a signal.
  bool Exited() { return Ended() && exited_; }
  // Waits for the end, reading fd meanwhile (so the program never blocks on it)
  // into output; -1, with a test failure, when it did not end in time.
  int End(int fd = -1, std::string* output = nullptr);
  void Signal(int number);
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  bool exited_ = false;
  int status_ = -1;
};
