// --drop-file on the real program: a PCBOARD.SYS named so plays a whole game
// whatever ZORBELL.CFG says, and a name of no known kind or a missing file ends
// start-up with status 1 and a report naming the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/door_process.h"

namespace {

// A PCBOARD.SYS record of a remote ANSI caller on COM1 at 2400, users-file
// record 1.
std::string PcbSysRecord(const std::string& name) {
  std::string record(128, ' ');
  record.replace(11, 1, "Y");
  record.replace(13, 5, "2400 ");
  record.replace(18, 5, "2400 ");
  record[23] = 1;
  record[24] = 0;
  record.replace(40, 6, "SECRET");
  record.replace(84, name.size(), name);
  record[109] = 60;
  record[110] = 0;
  record.replace(125, 1, "1");
  return record;
}

// PCBOARD.DAT of version 14, the sysop's name and node 0.
std::string PcbDatText() {
  std::vector<std::string> lines(90, "x");
  lines[0] = "PCBoard Version 14.5";
  lines[1] = "PAT PCB";
  lines[28] = "USERS";
  lines[89] = "0";
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A door directory whose ZORBELL.CFG reads DOOR.SYS from its own directory,
// where a DOOR.SYS of another caller lies.
void PrepareDoor(const std::string& dir) {
  WriteText(dir + "/ZORBELL.CFG", ".\r\nTest BBS\r\n0\r\nNONE\r\nNONE\r\n");
  WriteText(dir + "/DOOR.SYS", DoorSysText("COM1:", "2400", "NOT THIS CALLER", "."));
  CopyScreens(dir);
}

TEST(DropFileOption, APcboardSysNamedSoPlaysAWholeGame) {
  TempDirectory door;
  TempDirectory node;
  PrepareDoor(door.Path());
  WriteText(node.Path() + "/pcboard.sys", PcbSysRecord("PAUL PCBOARD"));
  WriteText(node.Path() + "/PCBOARD.DAT", PcbDatText());
  int master = -1, slave = -1;
  ASSERT_TRUE(OpenTerminalPty(master, slave));
  std::string errPath = door.Path() + "/stderr.txt";
  DoorProcess zorbella(ZORBELLA_BINARY, {"--com1", "stdio", "--drop-file", node.Path() + "/pcboard.sys"}, [&] {
    if (chdir(door.Path().c_str()) != 0) _exit(126);
    setsid();
    dup2(slave, 0);
    dup2(slave, 1);
    FILE* err = fopen(errPath.c_str(), "w");
    if (err) dup2(fileno(err), 2);
    close(master);
    close(slave);
  });
  close(slave);
  PlainCaller caller(master);
  std::string seen;
  EXPECT_TRUE(PlayOneGame(caller, seen)) << seen;
  EXPECT_EQ(zorbella.End(master, &seen), 0) << ReadText(errPath);
  close(master);

  EXPECT_EQ(ReadText(errPath), "");
  EXPECT_NE(seen.find("Paul Pcboard"), std::string::npos);
  std::string scores = ReadText(door.Path() + "/ZORSCORE.DAT");
  EXPECT_EQ(scores.substr(0, 12), "PAUL PCBOARD");
  EXPECT_EQ(scores.find("NOT THIS"), std::string::npos);
}

struct Misnamed {
  const char* file;  // written in the node directory, or none
  const char* given;
  const char* says;
};

class DropFileOptionFailure : public ::testing::TestWithParam<Misnamed> {};

TEST_P(DropFileOptionFailure, EndsWithStatus1NamingTheFile) {
  TempDirectory door;
  TempDirectory node;
  PrepareDoor(door.Path());
  if (*GetParam().file) WriteText(node.Path() + "/" + GetParam().file, Door32SysText(2, 0, "2400", "X", 1));
  std::string given = node.Path() + "/" + GetParam().given;
  PipedRun run = RunWithPipes({"--com1", "stdio", "--drop-file", given}, door.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(GetParam().says + given), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(door.Path() + "/ZORSCORE.DAT"));
}

INSTANTIATE_TEST_SUITE_P(Cases, DropFileOptionFailure,
                         ::testing::Values(Misnamed{"", "DOOR32.SYS", "Could Not Read "},
                                           Misnamed{"DORINFO1.DEF", "DORINFO1.DEF", "Unknown Kind Of Drop File "},
                                           Misnamed{"door32.txt", "door32.txt", "Unknown Kind Of Drop File "}));

}  // namespace
