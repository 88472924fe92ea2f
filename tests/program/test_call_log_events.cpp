// The call log as the sysop greps it, from whole door processes: a start line
// before anything can go wrong, the caller's address on a socket call, and a
// failed line with its cause for each door that could not start.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "door_calls.h"
#include "support/door_process.h"
#include "support/readme_blocks.h"

namespace {

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, at)) parts.push_back(part);
  return parts;
}

// The unindented lines of the log, each split into its fields.
std::vector<std::vector<std::string>> LogLines(const std::string& path) {
  std::vector<std::vector<std::string>> lines;
  for (const std::string& line : Split(ReadText(path), '\n'))
    if (line.rfind("  ", 0) != 0) lines.push_back(Split(line, '\t'));
  return lines;
}

// A listening TCP socket on the loopback address; its port in port.
int ListenOnLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 1) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

class CallLogEvents : public ::testing::Test {
 protected:
  CallLogEvents() {
    PrepareSharedDoor(doorDir.Path(), {"NONE", "NONE"});
    nodeDir = PrepareNode(base.Path(), 1, "JOHN Q PUBLIC");
  }
  std::string Log() const { return base.Path() + "/calls.log"; }

  TempDirectory base, doorDir;
  std::string nodeDir;
};

TEST_F(CallLogEvents, AConnectFailureIsAFailedLineWithItsCause) {
  int port = 0;
  int fd = ListenOnLoopback(port);
  ASSERT_GE(fd, 0);
  close(fd);  // nobody listens there now
  std::string address = "127.0.0.1:" + std::to_string(port);
  PipedRun run = RunWithPipes({"--com1", "tcp:" + address, "--drive", "D=" + nodeDir, "--log", Log()}, doorDir.Path());
  EXPECT_EQ(run.status, 1);
  auto lines = LogLines(Log());
  ASSERT_EQ(lines.size(), 1u) << ReadText(Log());
  ASSERT_EQ(lines[0].size(), 8u) << ReadText(Log());
  EXPECT_EQ(lines[0][3], "failed");
  EXPECT_EQ(lines[0][6], "COM1 has no line");
  EXPECT_EQ(lines[0][7], "cannot connect to " + address + ": Connection refused");
}

TEST_F(CallLogEvents, ABadDeviceIsAFailedLineWithTheDevicesError) {
  PipedRun run = RunWithPipes({"--com1", "/nonexistent/ttyS9", "--drive", "D=" + nodeDir, "--log", Log()},
                              doorDir.Path());
  EXPECT_EQ(run.status, 1);
  auto lines = LogLines(Log());
  ASSERT_EQ(lines.size(), 1u) << ReadText(Log());
  ASSERT_EQ(lines[0].size(), 8u) << ReadText(Log());
  EXPECT_EQ(lines[0][3], "failed");
  EXPECT_EQ(lines[0][4], "JOHN Q PUBLIC");
  EXPECT_EQ(lines[0][6], "Could Not Initialize Communications Port");
  EXPECT_EQ(lines[0][7], "COM1: cannot open /nonexistent/ttyS9: No such file or directory");
}

// The door connects to the caller's socket: his address is on both lines, the
// duration on the call's; a door killed mid-call leaves its start line.
TEST_F(CallLogEvents, ASocketCallCarriesTheCallersAddressAndAKilledDoorLeavesItsStartLine) {
  for (bool kill : {false, true}) {
    std::filesystem::remove(Log());
    int port = 0;
    int listener = ListenOnLoopback(port);
    ASSERT_GE(listener, 0);
    DoorProcess door(ZORBELLA_BINARY,
                     {"--com1", "tcp:127.0.0.1:" + std::to_string(port), "--drive", "D=" + nodeDir, "--log", Log()},
                     [&] {
                       if (chdir(doorDir.Path().c_str()) != 0) _exit(126);
                       close(listener);
                     });
    int caller = accept(listener, nullptr, nullptr);
    close(listener);
    ASSERT_GE(caller, 0);
    std::string seen;
    EXPECT_TRUE(WaitForText(caller, seen, "to continue", 0, std::chrono::seconds(30))) << seen;
    if (kill) door.Signal(SIGKILL);
    close(caller);  // the caller hangs up
    door.End();
    auto lines = LogLines(Log());
    ASSERT_EQ(lines.size(), kill ? 1u : 2u) << ReadText(Log());
    EXPECT_EQ(lines[0][3], "start");
    EXPECT_EQ(lines[0][4], "JOHN Q PUBLIC");
    EXPECT_EQ(lines[0][5], "127.0.0.1");
    if (kill) continue;
    ASSERT_EQ(lines[1].size(), 12u) << ReadText(Log());
    EXPECT_EQ(lines[1][3], "call");
    EXPECT_EQ(lines[1][5], "127.0.0.1");
    EXPECT_EQ(lines[1][11], "lost carrier");
  }
}

// A screen file the door cannot find is the sysop's to hear of, in the log and on
// standard error; the caller's screen goes on without it, as ever.
TEST_F(CallLogEvents, AMissingScreenFileIsNotedForTheSysopAndNotTheCaller) {
  for (const char* name : {"ZORWELC", "ZORWELCG"}) std::filesystem::remove(doorDir.Path() + "/" + name);
  EXPECT_EQ(PlayACall(doorDir.Path(), nodeDir, {"--log", Log()}), 0);
  std::string errors = ReadText(nodeDir + "/stderr.txt");
  std::vector<std::string> notes;
  for (const auto& line : LogLines(Log())) {
    ASSERT_GE(line.size(), 4u);
    if (line[3] == "note") notes.push_back(line.at(6));
  }
  for (const char* name : {"ZORWELCG", "ZORWELC"}) {
    std::string note = std::string("screen file ") + name + " not found in the door's directory";
    EXPECT_NE(std::find(notes.begin(), notes.end(), note), notes.end()) << ReadText(Log());
    EXPECT_NE(errors.find("zorbella: " + note + "\n"), std::string::npos) << errors;
  }
  EXPECT_EQ(notes.size(), 2u) << "the rules were never asked for";
}

// The README's cut and awk examples, run on a log with a call, a failure and a
// killed door's start line.
TEST_F(CallLogEvents, TheReadmesExamplesReadTheLog) {
  EXPECT_EQ(PlayACall(doorDir.Path(), nodeDir, {"--log", Log()}), 0);
  RunWithPipes({"--com1", "/nonexistent/ttyS9", "--drive", "D=" + nodeDir, "--log", Log()}, doorDir.Path());
  std::string log = ReadText(Log());
  std::string start = log.substr(0, log.find('\n') + 1);
  WriteText(Log(), log + ReplaceAll(start, "\t0\t-\tstart\t", "\t7\t-\tstart\t"));  // node 7's door was killed
  std::string script;
  for (const std::string& line : ReadmeBlock("log", "examples")) script += line + "\n";
  ASSERT_FALSE(script.empty());
  PipedRun run = RunProgramWithPipes("/bin/sh", {"-c", script}, base.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::regex_search(run.out, std::regex("(^|\n)0 JOHN Q PUBLIC \\d+ left\n"))) << run.out;
  EXPECT_NE(run.out.find("\tCould Not Initialize Communications Port\tCOM1: cannot open /nonexistent/ttyS9"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(std::regex_search(run.out, std::regex("(^|\n)7\t-\n"))) << run.out;
  EXPECT_FALSE(std::regex_search(run.out, std::regex("(^|\n)0\t-\n"))) << run.out;
}

}  // namespace
