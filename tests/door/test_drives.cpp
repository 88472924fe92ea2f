// Nodes that share one ZORBELL.CFG naming D: as the drop-file directory, each
// with its own directory mapped as D:.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/current_drive.h"
#include "door/door_startup.h"
#include "door/session.h"
#include "game/zorbella.h"
#include "pc/services/dosfile.h"
#include "game/player_records.h"
#include "records/scorefile.h"
#include "support/door_fixture.h"

namespace {

class NodeDrives : public DoorFixture {
 protected:
  NodeDrives() {
    WriteConfig("D:");
    for (const char* node : {"node1", "node2"}) std::filesystem::create_directories(machine.Dir() + "/" + node);
  }

  void DropFileFor(const std::string& node, const std::string& name, const std::string& fileName) {
    std::vector<std::string> lines = DoorSysLines();
    lines[0] = "COM0:";
    lines[9] = name;
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    machine.WriteFile(node + "/" + fileName, text);
  }

  // One node's start-up through its own D:, then a game won and saved.
  void RunNode(const std::string& node) {
    ResetProgramState();
    machine.MapDrive('D', node);
    EXPECT_FALSE(RunDoor([] {
      StartFromDoorConfig("ZORBELL.CFG");
      InitDoor();
      CreatePlayerTable();
      LoadPlayer();
      recordBuffer = PlayerRecord{FixedName(DoorSession.FullName), 1, 0, 0, 30};
      SavePlayer();
    })) << node;
  }
};

TEST_F(NodeDrives, EachNodeReadsItsOwnDropFileAndAllShareTheScoreFile) {
  DropFileFor("node1", "ALICE ANDERS", "DOOR.SYS");
  DropFileFor("node2", "BOB BAKER", "door.sys");
  RunNode("node1");
  EXPECT_EQ(DoorSession.FullName, "ALICE ANDERS");
  RunNode("node2");
  EXPECT_EQ(DoorSession.FullName, "BOB BAKER");

  std::string file = machine.ReadFile("ZORSCORE.DAT");
  ASSERT_EQ(file.size(), 2u * kPlayerRecordSize);
  EXPECT_EQ(PlayerRecordFromBytes(file.data()).name, FixedName("ALICE ANDERS"));
  EXPECT_EQ(PlayerRecordFromBytes(file.data() + kPlayerRecordSize).name, FixedName("BOB BAKER"));
  EXPECT_FALSE(machine.FileExists("node1/ZORSCORE.DAT"));
  EXPECT_FALSE(machine.FileExists("node2/ZORSCORE.DAT"));
}

// What the shell key saves and puts back names the mapped drive and finds its way home.
TEST_F(NodeDrives, TheCurrentDirectoryOnAMappedDriveIsSavedAndPutBack) {
  std::filesystem::create_directories(machine.Dir() + "/node1/Work");
  machine.MapDrive('D', "node1");
  std::filesystem::current_path(machine.Dir() + "/node1/Work");
  EXPECT_EQ(GetCurrentDrive(), "D:");
  std::string saved = GetCurrentDir();
  EXPECT_EQ(saved, "D:\\Work");
  std::filesystem::current_path(machine.Dir());
  SetCurrentDir(saved);
  EXPECT_EQ(std::filesystem::current_path().string(), machine.Dir() + "/node1/Work");
}

TEST_F(NodeDrives, AnUnmappedDHasNoDropFile) {
  DropFileFor("node1", "ALICE ANDERS", "DOOR.SYS");
  machine.Run(ZorbellaMain);
  EXPECT_NE(RowWith("Could Not Read DOOR.SYS"), 0);
}

}  // namespace
