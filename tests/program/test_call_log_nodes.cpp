// The call log written by many nodes at once, as whole programs: every call's
// line arrives whole, one per call, however the appends meet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "door_calls.h"
#include "support/door_process.h"

namespace {

constexpr int kNodes = 20;

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, at)) parts.push_back(part);
  return parts;
}

struct NodeDoor {
  int master = -1;
  std::unique_ptr<DoorProcess> door;
};

TEST(CallLogNodes, TwentyNodesEndingAtOnceLeaveOneWholeLineEach) {
  TempDirectory base;
  std::string doorDir = base.Path() + "/door";
  std::string log = base.Path() + "/calls.log";
  std::filesystem::create_directories(doorDir);
  PrepareSharedDoor(doorDir, {"NONE", "NONE"});
  std::vector<NodeDoor> nodes(kNodes);
  std::set<std::string> callers;
  for (int node = 0; node < kNodes; ++node) {
    std::string caller = "CALLER NUMBER " + std::to_string(node) + " OF THE TWENTY NODES";
    callers.insert(caller);
    std::string nodeDir = PrepareNode(base.Path(), node, caller);
    int slave = -1;
    ASSERT_TRUE(OpenTerminalPty(nodes[node].master, slave));
    int master = nodes[node].master;
    nodes[node].door = std::make_unique<DoorProcess>(
        ZORBELLA_BINARY, std::vector<std::string>{"--com1", "stdio,telnet", "--drive", "D=" + nodeDir, "--log", log},
        [&] {
          if (chdir(doorDir.c_str()) != 0) _exit(126);
          setsid();
          dup2(slave, 0);
          dup2(slave, 1);
          dup2(slave, 2);
          close(master);
          close(slave);
        });
    close(slave);
  }
  for (NodeDoor& node : nodes) {
    std::string seen;
    ASSERT_TRUE(WaitForText(node.master, seen, "to continue")) << seen;
  }
  for (NodeDoor& node : nodes) close(node.master);  // every caller hangs up at once
  for (NodeDoor& node : nodes) EXPECT_EQ(node.door->End(), 0);

  std::string text = ReadText(log);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  std::vector<std::string> lines = Split(text, '\n');
  ASSERT_EQ(lines.size(), static_cast<size_t>(2 * kNodes)) << text;  // a start line and an end line each
  std::set<std::string> started, ended;
  for (const std::string& line : lines) {
    std::vector<std::string> fields = Split(line, '\t');
    ASSERT_GE(fields.size(), 8u) << line;
    EXPECT_EQ(fields[6], "stdio,telnet");
    if (fields[3] == "start") {
      EXPECT_EQ(fields.size(), 8u) << line;
      started.insert(fields[4]);
      continue;
    }
    ASSERT_EQ(fields.size(), 12u) << line;
    EXPECT_EQ(fields[3], "call");
    EXPECT_EQ(fields[8], "0");
    EXPECT_EQ(fields[11], "lost carrier");
    ended.insert(fields[4]);
  }
  EXPECT_EQ(started, callers);
  EXPECT_EQ(ended, callers);
}

// A start-up failure: its line, then the local screen indented under it, and
// nothing on standard error; a log that cannot be written is told on standard
// error beside the failure's screen, the door's status as ever.
TEST(CallLogNodes, AFailuresScreenFollowsItsLineAndAnUnwritableLogIsToldOnStandardError) {
  TempDirectory dir;
  WriteText(dir.Path() + "/ZORBELL.CFG", ".\r\nTest BBS\r\n0\r\nNONE\r\nNONE\r\n");
  std::string log = dir.Path() + "/calls.log";
  PipedRun run = RunWithPipes({"--com1", "stdio", "--log", log}, dir.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "") << "with --log the report goes to the log alone";
  std::vector<std::string> lines = Split(ReadText(log), '\n');
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[0].find("\tfailed\t-\t-\tCould Not Read DOOR.SYS\tno readable DOOR.SYS in the drop-file directory"),
            std::string::npos)
      << lines[0];
  EXPECT_EQ(lines[1], "  Could Not Read DOOR.SYS");

  PipedRun unwritable = RunWithPipes({"--com1", "stdio", "--log", dir.Path() + "/no/such/calls.log"}, dir.Path());
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("zorbella: the call log " + dir.Path() + "/no/such/calls.log could not be written"),
            std::string::npos)
      << unwritable.err;
  // The note does not take the failure's screen off standard error.
  EXPECT_NE(unwritable.err.find("its local screen read:\n  Could Not Read DOOR.SYS"), std::string::npos)
      << unwritable.err;
}

}  // namespace
