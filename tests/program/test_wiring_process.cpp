// The real program wired as BBSes start it: nothing wired by default, the caller
// on stdio, bad options, the failure report after the lines are restored, and
// nodes that share one ZORBELL.CFG through --drive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/door_process.h"

namespace {

using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

// In the child: into dir, standard error into a file, the usual terminal settings.
void ChildBasics(const std::string& dir, const std::string& errPath) {
  if (chdir(dir.c_str()) != 0) _exit(126);
  int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(err, 2);
  close(err);
  setenv("TERM", "xterm", 1);
  setenv("LANG", "C.UTF-8", 1);
}

// A door directory: ZORBELL.CFG naming dropPath, and the screens.
void PrepareDoor(const std::string& dir, const std::string& dropPath) {
  WriteText(dir + "/ZORBELL.CFG", dropPath + "\r\nTest BBS\r\n0\r\nNONE\r\nNONE\r\n");
  CopyScreens(dir);
}

TEST(Wiring, HelpListsTheLinesTheirOptionsTheDrivesAndTheExitStatuses) {
  PipedRun help = RunWithPipes({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* piece : {"stdio", "fd:N", "tcp:HOST:PORT", "door32", "a device path", ",telnet", ",utf8",
                            "a bare LF", "--drive X=DIR", "hangs up",
                            "within a second", "  0    normal end", "  1    start-up failure or run-time error",
                            "  2    bad options", "  70   an internal failure", "  143  ended by SIGTERM"})
    EXPECT_NE(help.out.find(piece), std::string::npos) << piece;
}

TEST(Wiring, BadLinesAndDrivesEndWithStatus2AndTheUsage) {
  TempDirectory dir;
  WriteText(dir.Path() + "/plain", "");
  const std::vector<std::vector<std::string>> cases = {
      {"--com1", "stdio,ansi"},  {"--com1", "fd:5,telnet,telnet"}, {"--com1", "stdio,"},
      {"--com1", "stdio,,utf8"}, {"--com2", "sdtio"},              {"--drive", "D=/nonexistent"},
      {"--drive", "D=" + dir.Path() + "/plain"}, {"--drive", "D=/tmp", "--drive", "d=/tmp"},
      {"--drive", "7=/tmp"}};
  for (const std::vector<std::string>& args : cases) {
    PipedRun bad = RunWithPipes(args);
    EXPECT_EQ(bad.status, 2) << args[1];
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err.rfind("zorbella: ", 0), 0u) << bad.err;
    EXPECT_EQ(bad.err.find('\n'), bad.err.size() - 1) << bad.err;
    EXPECT_NE(bad.err.find("; see zorbella --help\n"), std::string::npos) << bad.err;
  }
}

// Started on a terminal without options, a remote DOOR.SYS finds COM1 without a
// line: the door ends at once, says what to pass, and F5 never reaches a shell.
TEST(Wiring, AnUnwiredComPortSaysWhatToPassAndNoShellRuns) {
  TempDirectory dir;
  PrepareDoor(dir.Path(), ".");
  WriteText(dir.Path() + "/DOOR.SYS", DoorSysText("COM1:", "2400", "JOHN Q PUBLIC", "."));
  std::string marker = dir.Path() + "/SHELL-RAN";
  std::string shell = dir.Path() + "/shell.sh";
  WriteText(shell, "#!/bin/sh\ntouch '" + marker + "'\n");
  chmod(shell.c_str(), 0755);
  std::string errPath = dir.Path() + "/stderr.txt";

  int console = -1, terminal = -1;
  ASSERT_TRUE(OpenTerminalPty(console, terminal));
  DoorProcess door(ZORBELLA_BINARY, {}, [&] {
    BecomeTerminalsProcess(console, terminal);
    ChildBasics(dir.Path(), errPath);
    setenv("SHELL", shell.c_str(), 1);
  });
  close(terminal);
  auto start = Clock::now();
  std::string screen;
  while (!door.Ended()) {
    ASSERT_LT(Clock::now() - start, kProcessGiveUpAfter) << "the program did not end";
    Send(console, "\x1b[15~");  // F5, the sysop's shell key
    ReadSome(console, screen, 20);
  }
  close(console);

  EXPECT_TRUE(door.Exited());
  EXPECT_EQ(door.End(), 1);
  // "At once", with a bound a busy machine does not reach: the door takes
  // milliseconds, and one that waited on its missing line would wait minutes.
  EXPECT_LT(Clock::now() - start, seconds(20));
  EXPECT_FALSE(std::filesystem::exists(marker));
  std::string err = ReadText(errPath);
  size_t report = err.find("its local screen read:\n");
  ASSERT_NE(report, std::string::npos) << err;
  // The local screen, with the PC's note under the door's message.
  size_t message = err.find("  Could Not Initialize Communications Port\n", report);
  ASSERT_NE(message, std::string::npos) << err;
  size_t note = err.find("  COM1 has no line: no --com1 was given.\n", message);
  ASSERT_NE(note, std::string::npos) << err;
  for (const char* form : {"--com1 stdio when the BBS runs doors on a pty", "--com1 fd:N", "--com1 /dev/ttyS0"})
    EXPECT_NE(err.find(form, note), std::string::npos) << form;
}

// With the caller on stdio there is no terminal: a local login (COM0:) plays on
// COM1, and SIGTERM is an ordinary end with no report.
TEST(Wiring, ALocalLoginOnStdioWithoutATerminalPlaysOnStdio) {
  TempDirectory dir;
  PrepareDoor(dir.Path(), ".");
  WriteText(dir.Path() + "/DOOR.SYS", DoorSysText("COM0:", "2400", "JOHN Q PUBLIC", "."));
  std::string errPath = dir.Path() + "/stderr.txt";
  int toDoor[2], fromDoor[2];
  ASSERT_EQ(pipe(toDoor), 0);
  ASSERT_EQ(pipe(fromDoor), 0);
  DoorProcess door(ZORBELLA_BINARY, {"--com1", "stdio"}, [&] {
    ChildBasics(dir.Path(), errPath);
    dup2(toDoor[0], 0);
    dup2(fromDoor[1], 1);
    close(toDoor[1]);
    close(fromDoor[0]);
  });
  close(toDoor[0]);
  close(fromDoor[1]);
  std::string caller;
  auto waitFor = [&](const std::string& text) { return WaitForText(fromDoor[0], caller, text, 0, seconds(30)); };
  EXPECT_TRUE(waitFor("to continue")) << caller;
  Send(toDoor[1], " ");
  EXPECT_TRUE(waitFor("This is your first visit to ZORBELLA!!!"));
  door.Signal(SIGTERM);
  EXPECT_EQ(door.End(fromDoor[0], &caller), 143);
  close(toDoor[1]);
  close(fromDoor[0]);
  EXPECT_EQ(ReadText(errPath), "");
}

bool SameTerminalModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag;
}

// The caller's pty is raw while the door runs and back in its own mode after.
// Standard error is that same pty here, so the failure report, which is the
// sysop's, never lands on the caller's screen.
TEST(Wiring, AFailureRestoresTheCallersTerminalAndReportsNothingOnIt) {
  TempDirectory dir;
  PrepareDoor(dir.Path(), ".");  // and no DOOR.SYS
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_TRUE(before.c_oflag & OPOST);
  DoorProcess door(ZORBELLA_BINARY, {"--com1", "stdio"}, [&] {
    if (chdir(dir.Path().c_str()) != 0) _exit(126);
    setsid();
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    close(master);
  });
  std::string output;
  int status = door.End(master, &output);
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  close(slave);
  close(master);

  EXPECT_EQ(status, 1);
  EXPECT_TRUE(SameTerminalModes(before, after));
  EXPECT_EQ(output.find("zorbella"), std::string::npos) << output;
  EXPECT_EQ(output.find("Could Not Read DOOR.SYS"), std::string::npos) << output;
}

// Two nodes start the door in the same directory with one ZORBELL.CFG naming D:;
// each maps D: to its own node directory.
TEST(Wiring, TwoNodesReadTheirOwnDropFilesThroughDAndShareTheScoreFile) {
  TempDirectory dir;
  std::string doorDir = dir.Path() + "/door";
  std::filesystem::create_directories(doorDir);
  PrepareDoor(doorDir, "D:");
  const std::string names[] = {"ALICE ANDERS", "BOB BAKER"};
  for (int node = 1; node <= 2; ++node) {
    std::string nodeDir = dir.Path() + "/node" + std::to_string(node);
    std::filesystem::create_directories(nodeDir);
    WriteText(nodeDir + (node == 1 ? "/DOOR.SYS" : "/door.sys"), DoorSysText("COM1:", "2400", names[node - 1], "."));
  }
  for (int node = 1; node <= 2; ++node) {
    std::string nodeDir = dir.Path() + "/node" + std::to_string(node);
    int master = -1, slave = -1;
    ASSERT_TRUE(OpenTerminalPty(master, slave));
    int caller = master;
    DoorProcess door(ZORBELLA_BINARY, {"--com1", "stdio", "--drive", "D=" + nodeDir}, [&] {
      ChildBasics(doorDir, nodeDir + "/stderr.txt");
      setsid();
      dup2(slave, 0);
      dup2(slave, 1);
      close(master);
      close(slave);
    });
    close(slave);
    std::string sent;
    PlainCaller callerSide(caller);
    EXPECT_TRUE(PlayOneGame(callerSide, sent)) << "node " << node << ":\n" << sent;
    EXPECT_EQ(door.End(caller, &sent), 0) << ReadText(nodeDir + "/stderr.txt");
    close(caller);
  }
  std::string scores = ReadText(doorDir + "/ZORSCORE.DAT");
  ASSERT_EQ(scores.size(), 66u);
  EXPECT_EQ(scores.substr(0, 12), "ALICE ANDERS");
  EXPECT_EQ(scores.substr(33, 9), "BOB BAKER");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/node1/ZORSCORE.DAT"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/node2/ZORSCORE.DAT"));
}

}  // namespace
