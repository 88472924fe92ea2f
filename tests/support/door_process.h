// Helpers for tests that run the real program as a BBS starts it: drop files,
// the screens, and a caller who answers every prompt of one game; with the
// directory, file, descriptor and child-process helpers they use.
//
// Example:
//   TempDirectory dir;
//   WriteText(dir.Path() + "/DOOR.SYS", DoorSysText("COM1:", "2400", "JOHN Q PUBLIC", "."));
//   CopyScreens(dir.Path());
//   PlainCaller caller(callerFd);
//   EXPECT_TRUE(PlayOneGame(caller, seen));
#pragma once

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/descriptor_io.h"
#include "support/temp_directory.h"
#include "support/text_files.h"

// The 35 lines of a DOOR.SYS for a caller on port ("COM1:") at speed, with
// mainDir as the BBS's main directory (line 33).
std::string DoorSysText(const std::string& port, const std::string& speed, const std::string& name,
                        const std::string& mainDir);
// The 11 lines of a DOOR32.SYS: comm type, handle, speed, name, ANSI, node.
std::string Door32SysText(int commType, int handle, const std::string& speed, const std::string& name,
                          int node);

// What a run with pipes left: its exit status and its two outputs.
struct PipedRun {
  int status = -1;
  std::string out;
  std::string err;
};
// Runs the program with its standard input from /dev/null and pipes for its
// output, in dir when one is given, until it ends.
PipedRun RunWithPipes(const std::vector<std::string>& args, const std::string& dir = "");

// The same for any program (a path, or a name looked up in PATH).
PipedRun RunProgramWithPipes(const std::string& program, const std::vector<std::string>& args,
                             const std::string& dir = "");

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
