// Helpers for tests that run the real program as a BBS starts it: a directory of
// its own, the program as a child process that is always ended, reads with a time
// limit, drop files, and a caller who answers every prompt of one game.
//
// Example:
//   TempDirectory dir;
//   DoorProcess door(ZORBELLA_BINARY, {"--com1", "stdio"}, [&] { /* child set-up */ });
//   EXPECT_EQ(door.End(callerFd, &seen), 0);
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

constexpr auto kProcessGiveUpAfter = std::chrono::seconds(60);

// A fresh directory under /tmp, removed with everything in it at the end.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);

// Reads what is there, or waits up to timeoutMs for it; false at end of file.
bool ReadSome(int fd, std::string& into, int timeoutMs);
// Takes what is left to read once the writer has gone.
void Drain(int fd, std::string& into);
void Send(int fd, const std::string& bytes);

// Opens a new 80x25 pty for a program to run on as its terminal; false when
// none can be had.
bool OpenTerminalPty(int& master, int& slave);
// In a child (a DoorProcess set-up): makes slave its controlling terminal and its
// standard input, output and error, as forkpty does, and closes master.
void BecomeTerminalsProcess(int master, int slave);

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

// The 35 lines of a DOOR.SYS for a caller on port ("COM1:") at speed, with
// mainDir as the BBS's main directory (line 33).
std::string DoorSysText(const std::string& port, const std::string& speed, const std::string& name,
                        const std::string& mainDir);
// The 11 lines of a DOOR32.SYS: comm type, handle, speed, name, ANSI, node.
std::string Door32SysText(int commType, int handle, const std::string& speed, const std::string& name,
                          int node);

// Copies the shipped screen files into dir.
void CopyScreens(const std::string& dir);

// The caller's side of a line as the prompt player uses it: Read appends what
// arrived (as the door's own bytes) and returns false at end of file; Answer
// sends one answer.
struct CallerSide {
  virtual ~CallerSide() = default;
  virtual bool Read(std::string& seen, int timeoutMs) = 0;
  virtual void Answer(const std::string& answer) = 0;
};

// A caller on a plain descriptor.
class PlainCaller : public CallerSide {
 public:
  explicit PlainCaller(int fd) : fd_(fd) {}
  bool Read(std::string& seen, int timeoutMs) override { return ReadSome(fd_, seen, timeoutMs); }
  void Answer(const std::string& answer) override { Send(fd_, answer); }

 private:
  int fd_;
};

// Plays one whole game: the first roll of every turn is kept and then no more,
// and every other question is answered no, until the door has asked for player
// data and been answered (or, given answers, until that many prompts have been
// answered); false when the line ended or the time ran out first. Everything
// the caller saw is in seen. (Above 2400 bps the computer pauses a second at
// each of its rolls, so a whole game is played at 2400.)
bool PlayOneGame(CallerSide& caller, std::string& seen, int answers = -1);
