// Which drop file start-up reads: the one the sysop names with the machine's
// drop-file setting, whatever else lies beside it; or, where a BBS left both
// DOOR.SYS and DOOR32.SYS, the newer one, shown on the status line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "door/drop_file_table.h"
#include "door/session.h"
#include "game/zorbella.h"
#include "pc/services/machine_settings.h"
#include "support/door_fixture.h"

namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A telnet caller JANE DOE on node 2.
std::string Door32Text(const std::string& name = "JANE DOE") {
  return Joined({"2", "5", "38400", "BBS", "1", "Private Realname", name, "10", "30", "1", "2"});
}

// A PCBOARD.SYS record of a caller on COM1 at 9600, and PCBOARD.DAT naming the
// sysop and the node.
std::string PcbSysText(const std::string& name) {
  std::string record(128, ' ');
  record.replace(11, 1, "Y");
  record.replace(13, 5, "19200");
  record.replace(18, 5, "9600 ");
  record[23] = 1;
  record[24] = 0;
  record.replace(84, name.size(), name);
  record[109] = 45;
  record[110] = 0;
  record.replace(125, 1, "1");
  return record;
}
std::string PcbDatText(const std::string& node) {
  std::vector<std::string> lines(91, "x");
  lines[0] = "PCBoard Version 14.5";
  lines[1] = "PAT PCB";
  lines[28] = "USERS";
  lines[89] = "-1";
  lines[90] = node;
  return Joined(lines);
}

class DropChoiceTest : public DoorFixture {
 protected:
  DropChoiceTest() { pc::SetMachineSettings({}); }
  ~DropChoiceTest() override { pc::SetMachineSettings({}); }

  void GiveDropFile(const std::string& path) { pc::SetMachineSettings({{"drop-file", path}}); }

  // Sets a file's time of last writing to secondsAgo before now.
  void WrittenAgo(const std::string& name, int secondsAgo) {
    auto when = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(secondsAgo);
    std::filesystem::last_write_time(machine.Dir() + "/" + name, when);
  }

  // Runs the whole program with the caller hanging up at once; its exit status.
  int StartAndHangUp() {
    machine.SetCarrier(false, 5);
    return machine.Run(ZorbellaMain);
  }

  void WriteBothInto(const std::string& dir, const std::string& doorSysName, const std::string& door32Name) {
    std::vector<std::string> lines = DoorSysLines();
    lines[9] = doorSysName;
    std::filesystem::create_directories(machine.Dir() + "/" + dir);
    machine.WriteFile(dir + "/DOOR.SYS", Joined(lines));
    machine.WriteFile(dir + "/DOOR32.SYS", Door32Text(door32Name));
  }
};

struct AgeCase {
  const char* name;
  int doorSysAgo;
  int door32SysAgo;
  const char* caller;
  const char* note;
};

class NewerDropFile : public DropChoiceTest, public ::testing::WithParamInterface<AgeCase> {};

// The caller of the file chosen plays, and the sysop's status line says which
// file was read and why; the caller is never sent the note.
TEST_P(NewerDropFile, IsReadAndShownToTheSysop) {
  const AgeCase& c = GetParam();
  WriteConfig("node");
  WriteBothInto("node", "OLD DOORSYS", "NEW DOOR32");
  WrittenAgo("node/DOOR.SYS", c.doorSysAgo);
  WrittenAgo("node/DOOR32.SYS", c.door32SysAgo);
  EXPECT_EQ(StartAndHangUp(), 0);
  EXPECT_EQ(DoorSession.FullName, c.caller);
  EXPECT_EQ(machine.Text(24, 43, 25), std::string(c.note) + std::string(25 - std::string(c.note).size(), ' '))
      << machine.Row(24);
  EXPECT_EQ(machine.CallerReceived().find("Read DOOR"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewerDropFile,
    ::testing::Values(AgeCase{"CrashLeftAnOldDoorSys", 3600, 0, "NEW DOOR32", "Read DOOR32.SYS (newer)"},
                      AgeCase{"OldDoor32Sys", 0, 3600, "OLD DOORSYS", "Read DOOR.SYS (newer)"},
                      AgeCase{"WrittenTogether", 10, 10, "NEW DOOR32", "Read DOOR32.SYS (tie)"}),
    [](const auto& info) { return std::string(info.param.name); });

// With only one of the two there is no choice, and nothing is noted.
TEST_F(DropChoiceTest, ALoneDropFileLeavesTheStatusLineAsItWas) {
  WriteConfig();
  machine.WriteFile("DOOR32.SYS", Door32Text());
  EXPECT_EQ(StartAndHangUp(), 0);
  EXPECT_EQ(DoorSession.FullName, "JANE DOE");
  EXPECT_EQ(DoorSession.DropFileNote, "");
  EXPECT_EQ(machine.Text(24, 42, 26), std::string(26, ' ')) << machine.Row(24);
}

struct GivenCase {
  const char* name;
  const char* path;  // under the door's directory
  const char* caller;
  int16_t node;
};

class GivenDropFile : public DropChoiceTest, public ::testing::WithParamInterface<GivenCase> {};

// Beside the file given lie the other kinds and the other case of its name, and
// ZORBELL.CFG names another directory holding a newer DOOR.SYS, in PCBoard mode:
// only the file given is read, as its name says.
TEST_P(GivenDropFile, IsReadWhateverElseLiesAround) {
  const GivenCase& c = GetParam();
  WriteConfig(".", "Test BBS", 1);
  machine.WriteFile("DOOR.SYS", Joined(DoorSysLines()));
  machine.WriteFile("PCBOARD.SYS", PcbSysText("NOT ME"));
  machine.WriteFile("PCBOARD.DAT", PcbDatText("3"));
  std::filesystem::create_directories(machine.Dir() + "/node");
  std::vector<std::string> lines = DoorSysLines();
  lines[9] = "DORA DOORSYS";
  machine.WriteFile("node/DOOR.SYS", Joined(lines));
  lines[9] = "LENA LOWER";
  machine.WriteFile("node/door.sys", Joined(lines));
  machine.WriteFile("node/DOOR32.SYS", Door32Text("DAN DOOR32"));
  machine.WriteFile("node/PCBOARD.SYS", PcbSysText("PAUL PCBOARD"));
  machine.WriteFile("node/PCBOARD.DAT", PcbDatText("4"));
  WrittenAgo("node/DOOR.SYS", 60);
  WrittenAgo("node/DOOR32.SYS", 60);

  GiveDropFile(c.path[0] == '/' ? machine.Dir() + c.path : c.path);
  EXPECT_EQ(StartAndHangUp(), 0);
  EXPECT_EQ(DoorSession.FullName, c.caller);
  EXPECT_EQ(DoorSession.NodeNumber, c.node);
  EXPECT_EQ(DoorSession.DropFileNote, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GivenDropFile,
    ::testing::Values(GivenCase{"DoorSys", "/node/DOOR.SYS", "DORA DOORSYS", 0},
                      GivenCase{"DoorSysInSmallLetters", "/node/door.sys", "LENA LOWER", 0},
                      GivenCase{"Door32Sys", "/node/DOOR32.SYS", "DAN DOOR32", 2},
                      GivenCase{"Relative", "node/DOOR32.SYS", "DAN DOOR32", 2},
                      GivenCase{"PcboardSysWithItsDat", "/node/PCBOARD.SYS", "PAUL PCBOARD", 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The path given is a host path, however the DOS drives are mapped.
TEST_F(DropChoiceTest, AGivenPathIsFoundWithDrivesMapped) {
  WriteConfig("D:");
  std::filesystem::create_directories(machine.Dir() + "/node");
  machine.WriteFile("node/DOOR32.SYS", Door32Text());
  machine.MapDrive('C', "node");
  machine.MapDrive('D', ".");
  GiveDropFile(machine.Dir() + "/node/DOOR32.SYS");
  EXPECT_EQ(StartAndHangUp(), 0);
  EXPECT_EQ(DoorSession.FullName, "JANE DOE");
}

struct FailureCase {
  const char* name;
  const char* file;    // written under the door's directory, or none
  const char* given;   // under the door's directory
  const char* says;    // followed by the path given
};

class GivenDropFileFailure : public DropChoiceTest, public ::testing::WithParamInterface<FailureCase> {};

// A file of no known kind, or one that is not there: start-up ends with status
// 1, its message naming the file on the local screen, nothing sent to the caller.
TEST_P(GivenDropFileFailure, EndsStartUpNamingTheFile) {
  const FailureCase& c = GetParam();
  WriteConfig();
  machine.WriteFile("DOOR.SYS", Joined(DoorSysLines()));
  if (*c.file) machine.WriteFile(c.file, Door32Text());
  std::string given = machine.Dir() + "/" + c.given;
  GiveDropFile(given);
  EXPECT_EQ(machine.Run(ZorbellaMain), 1);
  std::string screen;
  for (int row = 1; row <= 25; ++row) screen += machine.Row(row);
  EXPECT_NE(screen.find(std::string(c.says) + given), std::string::npos) << screen;
  EXPECT_EQ(machine.CallerReceived(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GivenDropFileFailure,
    ::testing::Values(FailureCase{"Missing", "", "DOOR32.SYS", "Could Not Read "},
                      FailureCase{"AMissingDirectory", "", "gone/DOOR.SYS", "Could Not Read "},
                      FailureCase{"UnknownKind", "DORINFO1.DEF", "DORINFO1.DEF", "Unknown Kind Of Drop File "},
                      FailureCase{"ADirectoryNamedLikeOne", "", ".", "Unknown Kind Of Drop File "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DropFileTable, EveryFormatIsToldByItsNameInAnyCaseAndInAnyDirectory) {
  for (const DropFileFormat& format : DropFileFormats()) {
    std::string lower(format.name);
    for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
    EXPECT_EQ(DropFileKindOf(std::string(format.name)), format.kind) << format.name;
    EXPECT_EQ(DropFileKindOf("/srv/bbs/node1/" + lower), format.kind) << lower;
    EXPECT_EQ(DropFileKindOf("C:\\PCB\\" + lower), format.kind) << lower;
  }
  EXPECT_EQ(DropFileKindOf("CHAIN.TXT"), DropFileKind::kUnknown);
}

}  // namespace
