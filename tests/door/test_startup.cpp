// Door start-up: every way it can fail, and what a good start leaves behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "door/file_access.h"
#include "door/session.h"
#include "game/zorbella.h"
#include "support/door_fixture.h"

namespace {

struct FailureCase {
  const char* name;
  std::function<void(DoorFixture&)> setUp;
  const char* message;
};

class StartupFailure : public DoorFixture, public ::testing::WithParamInterface<FailureCase> {
 public:
  void Write(const std::string& name, const std::string& bytes) { machine.WriteFile(name, bytes); }
  void Config(int pcbMode) { WriteConfig(".", "Test BBS", pcbMode); }
  void DoorSysWithPort(const std::string& port) {
    std::vector<std::string> lines = DoorSysLines();
    lines[0] = port;
    WriteDoorSys(lines);
  }
};

std::string PcbDatLines(const std::string& version) {
  std::string text = version + "\r\nFRED SMITH\r\n";
  for (int line = 3; line <= 89; ++line) text += "x\r\n";
  return text + "0\r\n";
}

TEST_P(StartupFailure, ShowsItsMessageAndEnds) {
  GetParam().setUp(*this);
  machine.Run(ZorbellaMain);
  EXPECT_TRUE(machine.Ended());
  EXPECT_NE(RowWith(GetParam().message), 0) << machine.Row(1) << "\n" << machine.Row(2) << "\n"
                                            << machine.Row(3) << "\n" << machine.Row(4);
  EXPECT_EQ(machine.CallerReceived(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupFailure,
    ::testing::Values(
        FailureCase{"NoConfig", [](DoorFixture&) {}, "Could Not Read ZORBELL.CFG"},
        FailureCase{"NoPcboardDat",
                    [](DoorFixture& f) {
                      auto& t = static_cast<StartupFailure&>(f);
                      t.Config(1);
                      t.Write("PCBOARD.SYS", std::string(128, ' '));
                    },
                    "Could Not Read PCBOARD.DAT"},
        FailureCase{"WrongVersion",
                    [](DoorFixture& f) {
                      auto& t = static_cast<StartupFailure&>(f);
                      t.Config(1);
                      t.Write("PCBOARD.DAT", PcbDatLines("PCBoard Version 15.0"));
                    },
                    "Wrong Version Of PCBOARD.DAT!"},
        FailureCase{"NoPcboardSys",
                    [](DoorFixture& f) {
                      auto& t = static_cast<StartupFailure&>(f);
                      t.Config(1);
                      t.Write("PCBOARD.DAT", PcbDatLines("PCBoard Version 14.5"));
                    },
                    "Could Not Read PCBOARD.SYS"},
        FailureCase{"NoDoorSys",
                    [](DoorFixture& f) { static_cast<StartupFailure&>(f).Config(0); },
                    "Could Not Read DOOR.SYS"},
        FailureCase{"Com3",
                    [](DoorFixture& f) {
                      auto& t = static_cast<StartupFailure&>(f);
                      t.Config(0);
                      t.DoorSysWithPort("COM3:");
                    },
                    "Could Not Initialize Communications Port"},
        FailureCase{"ConfigOfThreeLines",
                    [](DoorFixture& f) {
                      auto& t = static_cast<StartupFailure&>(f);
                      t.Write("ZORBELL.CFG", ".\r\nTest BBS\r\n0\r\n");
                    },
                    "Error in Module VANDOOR. Error # =  62"},
        FailureCase{"ConfigOfLongLinesAndOddBytes",
                    [](DoorFixture& f) {
                      auto& t = static_cast<StartupFailure&>(f);
                      std::string path = std::string(70000, 'd') + std::string("\\\0\xff\0", 4);
                      t.Write("ZORBELL.CFG", path + "\r\n" + std::string(100000, '\xb0') +
                                                 "\n7 and more\nNONE\nNONE");
                    },
                    "Could Not Read DOOR.SYS"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DoorFixture, MissingConfigWaitsFiveSecondsBeforeEnding) {
  machine.Run(ZorbellaMain);
  EXPECT_EQ(machine.Text(3, 1, 26), "Could Not Read ZORBELL.CFG");
  EXPECT_GE(machine.Elapsed(), 4);
  EXPECT_LE(machine.Elapsed(), 5.01);
}

TEST_F(DoorFixture, PortFailureEndsWithoutWaiting) {
  WriteConfig();
  std::vector<std::string> lines = DoorSysLines();
  lines[0] = "COM4:";
  WriteDoorSys(lines);
  machine.Run(ZorbellaMain);
  EXPECT_NE(RowWith("Could Not Initialize Communications Port"), 0);
  EXPECT_EQ(DoorSession.LocalMode, 1);
  EXPECT_LT(machine.Elapsed(), 1);
}

TEST_F(DoorFixture, PcbModeTakesOnlyTheValueOne) {
  WriteConfig(".", "Test BBS", 2);
  machine.Run(ZorbellaMain);
  EXPECT_NE(RowWith("Could Not Read DOOR.SYS"), 0);
}

// --- FileMissing

class FileMissingTest : public DoorFixture {};

TEST_F(FileMissingTest, TellsWhetherAFileCanBeRead) {
  machine.WriteFile("THERE.TXT", "x");
  machine.WriteFile("EMPTY.TXT", "");
  EXPECT_EQ(FileMissing("THERE.TXT"), 0);
  EXPECT_EQ(FileMissing("there.txt"), 0);
  EXPECT_EQ(FileMissing("EMPTY.TXT"), 0);
  EXPECT_EQ(FileMissing("NOTHERE.TXT"), 1);
  EXPECT_EQ(FileMissing(""), 1);
  EXPECT_EQ(FileMissing("NODIR\\THERE.TXT"), 1);
  EXPECT_EQ(FileMissing("."), 1);
  EXPECT_EQ(FileMissing(machine.Dir()), 1);
}

TEST_F(FileMissingTest, ReadOnlyFileCanBeRead) {
  machine.WriteFile("LOCKED.TXT", "x");
  std::string path = machine.Dir() + "/LOCKED.TXT";
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(FileMissing("LOCKED.TXT"), 0);
  EXPECT_EQ(machine.ReadFile("LOCKED.TXT"), "x");
}

}  // namespace

namespace {

// A caller who hangs up while a start-up failure's message waits is let go
// within a second, the port never opened (the wait is five seconds otherwise).
void ExpectTheWaitEndsWithinASecondOfAHangUp(pc::TestMachine& machine) {
  machine.SetCarrier(false, 1.5);
  machine.Run(ZorbellaMain);
  EXPECT_EQ(machine.ExitStatus(), 1);
  EXPECT_GE(machine.Elapsed(), 1.5);
  EXPECT_LT(machine.Elapsed(), 2.5);
}

TEST_F(DoorFixture, AMissingConfigsWaitEndsWithinASecondOfAHangUp) {
  ExpectTheWaitEndsWithinASecondOfAHangUp(machine);
  EXPECT_NE(RowWith("Could Not Read ZORBELL.CFG"), 0);
}

TEST_F(DoorFixture, AFatalErrorsWaitBeforeThePortIsOpenEndsWithinASecondOfAHangUp) {
  machine.WriteFile("ZORBELL.CFG", ".\r\nTest BBS\r\n0\r\n");
  ExpectTheWaitEndsWithinASecondOfAHangUp(machine);
  EXPECT_NE(RowWith("Error in Module VANDOOR. Error # =  62"), 0);
}

}  // namespace
