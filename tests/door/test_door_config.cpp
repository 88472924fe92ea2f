// ZORBELL.CFG read whole into one value: its six lines, the sixth optional, the
// file closed once read, and the machine's drop-file setting in place of lines
// 1 and 3.
#include <gtest/gtest.h>

#include <string>

#include "door/door_config.h"
#include "door/door_startup.h"
#include "door/session.h"
#include "pc/services/dosfile.h"
#include "pc/services/machine_settings.h"
#include "support/door_fixture.h"

namespace {

class DoorConfigTest : public DoorFixture {
 protected:
  DoorConfigTest() { pc::SetMachineSettings({}); }
  ~DoorConfigTest() override { pc::SetMachineSettings({}); }

  // ZORBELL.CFG read and put in place as start-up does.
  DoorConfig Read() {
    DoorConfig config;
    EXPECT_FALSE(RunDoor([&] { config = StartFromDoorConfig("ZORBELL.CFG"); }));
    return config;
  }

  // The handle DOS gives the next file opened.
  int NextHandle() {
    int handle = -1;
    EXPECT_FALSE(RunDoor([&] {
      handle = pc::DosOpen("ZORBELL.CFG", pc::DosAccess::Read, pc::DosShare::DenyNone);
      pc::DosClose(handle);
    }));
    return handle;
  }
};

TEST_F(DoorConfigTest, ReadsAllSixLinesIntoOneValue) {
  machine.WriteFile("ZORBELL.CFG", "C:\\PCB\r\nThe Board\r\n1\r\nZB.TXT\r\nZB.ANS\r\nWEB\\ZB.HTM\r\n");
  DoorConfig config = Read();
  EXPECT_EQ(config.DropPath, "C:\\PCB");
  EXPECT_EQ(config.BbsName, "The Board");
  EXPECT_EQ(config.PcbMode, 1);
  EXPECT_EQ(config.Standings.PlainBulletin, "ZB.TXT");
  EXPECT_EQ(config.Standings.AnsiBulletin, "ZB.ANS");
  EXPECT_EQ(config.Standings.StandingsPage, "WEB\\ZB.HTM");
  EXPECT_EQ(DoorSession.DropPath, "C:\\PCB");
  EXPECT_EQ(DoorSession.BbsName, "The Board");
  EXPECT_EQ(DoorSession.PcbMode, 1);
}

TEST_F(DoorConfigTest, AFileOfFiveLinesWritesNoPage) {
  WriteConfig();
  EXPECT_EQ(Read().Standings.StandingsPage, "NONE");
}

TEST_F(DoorConfigTest, LeavesNoFileOpen) {
  WriteConfig();
  int before = NextHandle();
  Read();
  EXPECT_EQ(NextHandle(), before);
}

TEST_F(DoorConfigTest, AGivenDropFileTakesThePlaceOfLinesOneAndThree) {
  WriteConfig("C:\\BBS", "The Board", 0);
  machine.WriteFile("node3/PCBOARD.SYS", "");
  pc::SetMachineSettings({{"drop-file", machine.Dir() + "/node3/PCBOARD.SYS"}});
  DoorConfig config = Read();
  EXPECT_EQ(config.PcbMode, 1);
  EXPECT_EQ(DoorSession.PcbMode, 1);
  EXPECT_NE(config.DropPath, "C:\\BBS");
  EXPECT_EQ(DoorSession.DropPath, config.DropPath);
  EXPECT_EQ(config.BbsName, "The Board");
}

}  // namespace
