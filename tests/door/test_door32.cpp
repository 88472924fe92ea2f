// DOOR32.SYS, read when the drop-file directory holds no DOOR.SYS or an older one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "door/console/output.h"
#include "door/door_startup.h"
#include "door/session.h"
#include "game/zorbella.h"
#include "pc/services/line_handle.h"
#include "pc/services/machine_settings.h"
#include "pc/services/program.h"
#include "support/door_fixture.h"

namespace {

// The eleven lines, index 0 = line 1: a telnet caller of the alias JOHN Q
// PUBLIC (real name John Quincy Adams) at 38400 on node 3, security 50, 45
// minutes left, ANSI.
std::vector<std::string> Door32Lines() {
  return {"2", "5", "38400", "Mystic BBS", "12", "John Quincy Adams", "JOHN Q PUBLIC", "50", "45", "1", "3"};
}

class Door32Test : public DoorFixture {
 protected:
  Door32Test() {
    DoorSession.DropPath = ".";
    DoorSession.LocalMode = 1;
    BindLocalFlag(&DoorSession.LocalMode);
    DoorSession.CrLf = "\r\n";
    pc::SetErrorHandler(FatalError);
  }

  void WriteDoor32(const std::vector<std::string>& lines, const std::string& lineEnd = "\r\n",
                   const std::string& name = "DOOR32.SYS") {
    std::string text;
    for (const std::string& line : lines) text += line + lineEnd;
    machine.WriteFile(name, text);
  }

  // Runs ReadDropFile in DOOR.SYS mode and puts the call read into DoorSession
  // as start-up does; result 0 when a drop file was read, 1 when not. False
  // when the program ended instead.
  bool Read(int16_t& result) {
    result = -1;
    return !RunDoor([&] {
      DropFileRead read = ReadDropFile(SessionDropFileSource());
      if (read) TakeDropCall(*read.value);
      result = read ? 0 : 1;
    });
  }

  void ExpectTheDefaultCaller() {
    const DoorSessionData& s = DoorSession;
    EXPECT_EQ(s.ComPort, 1);
    EXPECT_EQ(s.LocalMode, 0);
    EXPECT_EQ(s.ConnectSpeed, 38400);
    EXPECT_EQ(s.PortSpeed, 38400);
    EXPECT_EQ(s.FullName, "JOHN Q PUBLIC");
    EXPECT_EQ(s.FirstName, "John");
    EXPECT_EQ(s.LastName, "Q public");
    EXPECT_EQ(s.SecurityLevel, 50);
    EXPECT_EQ(s.MinutesAllowed, 45);
    EXPECT_EQ(s.AnsiMode, 1);
    EXPECT_EQ(s.NodeNumber, 3);  // as given: no DUMMYLOK.DAT rule
    EXPECT_EQ(s.PageLength, 23);
    EXPECT_EQ(s.SysopName, "Sysop");
    EXPECT_EQ(s.City, "");
    EXPECT_EQ(s.HomePhone, "");
    EXPECT_EQ(s.BusinessPhone, "");
    EXPECT_EQ(s.Password, "");
    EXPECT_EQ(s.TimesOn, 0);
  }
};

// The caller goes by his alias; the real name stands in only for an alias that
// is empty or blank.
TEST_F(Door32Test, TheCallerIsNamedByHisAliasOrElseHisRealName) {
  struct Case {
    std::string alias;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{{"JOHN Q PUBLIC", "JOHN Q PUBLIC"}, {"", "John Quincy Adams"},
                                         {"   ", "John Quincy Adams"}, {"merlin", "merlin"}}) {
    std::vector<std::string> lines = Door32Lines();
    lines[6] = c.alias;
    WriteDoor32(lines);
    int16_t result = -1;
    ASSERT_TRUE(Read(result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(DoorSession.FullName, c.expected) << "alias \"" << c.alias << "\"";
  }
  EXPECT_EQ(DoorSession.FirstName, "Merlin");
}

TEST_F(Door32Test, FieldsWithCrLfAndWithLfLineEnds) {
  for (const char* lineEnd : {"\r\n", "\n"}) {
    WriteDoor32(Door32Lines(), lineEnd);
    int16_t result = -1;
    ASSERT_TRUE(Read(result));
    EXPECT_EQ(result, 0);
    ExpectTheDefaultCaller();
  }
}

TEST_F(Door32Test, TheNameInSmallLettersIsFound) {
  WriteDoor32(Door32Lines(), "\n", "door32.sys");
  int16_t result = -1;
  ASSERT_TRUE(Read(result));
  EXPECT_EQ(result, 0);
  ExpectTheDefaultCaller();
}

struct CommCase {
  const char* type;
  int16_t comPort;
  int16_t localMode;
};

class Door32CommTypes : public Door32Test, public ::testing::WithParamInterface<CommCase> {};

TEST_P(Door32CommTypes, GiveTheirPort) {
  std::vector<std::string> lines = Door32Lines();
  lines[0] = GetParam().type;
  WriteDoor32(lines);
  int16_t result = -1;
  ASSERT_TRUE(Read(result));
  EXPECT_EQ(DoorSession.ComPort, GetParam().comPort);
  EXPECT_EQ(DoorSession.LocalMode, GetParam().localMode);
}

INSTANTIATE_TEST_SUITE_P(Cases, Door32CommTypes,
                         ::testing::Values(CommCase{"0", 0, 1}, CommCase{"1", 1, 0},
                                           CommCase{"2", 1, 0}, CommCase{"3", -1, 0},
                                           CommCase{"-1", -1, 0}, CommCase{"local", 0, 1}),
                         [](const auto& info) {
                           std::string name = info.param.type;
                           if (name == "-1") return std::string("Minus1");
                           return "Type" + name;
                         });

class Door32Emulations : public Door32Test,
                         public ::testing::WithParamInterface<std::pair<const char*, int16_t>> {};

TEST_P(Door32Emulations, AnsiForAnsiRipAndMaxGraphics) {
  std::vector<std::string> lines = Door32Lines();
  lines[9] = GetParam().first;
  WriteDoor32(lines);
  int16_t result = -1;
  ASSERT_TRUE(Read(result));
  EXPECT_EQ(DoorSession.AnsiMode, GetParam().second) << "emulation " << GetParam().first;
}

INSTANTIATE_TEST_SUITE_P(Cases, Door32Emulations,
                         ::testing::Values(std::make_pair("0", 0), std::make_pair("1", 1),
                                           std::make_pair("2", 0), std::make_pair("3", 1),
                                           std::make_pair("4", 1), std::make_pair("5", 0),
                                           std::make_pair("ANSI", 0)));

TEST_F(Door32Test, TenLinesAreInputPastTheEnd) {
  std::vector<std::string> lines = Door32Lines();
  lines.resize(10);
  WriteDoor32(lines);
  int16_t result = -1;
  EXPECT_FALSE(Read(result));
  EXPECT_NE(RowWith("Error in Module VANDOOR. Error # =  62"), 0);
}

TEST_F(Door32Test, ANewerDoorSysWins) {
  WriteDoor32(Door32Lines());
  WriteDoorSys(DoorSysLines());
  auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(machine.Dir() + "/DOOR32.SYS", anHourAgo);
  int16_t result = -1;
  ASSERT_TRUE(Read(result));
  EXPECT_EQ(DoorSession.SysopName, "FRED SMITH");
  EXPECT_EQ(DoorSession.MinutesAllowed, 60);
  EXPECT_EQ(DoorSession.City, "SPRINGFIELD");
}

TEST_F(Door32Test, ACallerNamedSysopIsCalledSysop) {
  std::vector<std::string> lines = Door32Lines();
  lines[6] = "SYSOP";
  WriteDoor32(lines);
  int16_t result = -1;
  ASSERT_TRUE(Read(result));
  EXPECT_EQ(DoorSession.FirstName, "Sysop");
}

TEST_F(Door32Test, PcboardModeNeverReadsIt) {
  WriteDoor32(Door32Lines());
  DoorSession.PcbMode = 1;
  int16_t result = -1;
  ASSERT_TRUE(Read(result));
  EXPECT_EQ(result, 1);
}

// The whole start-up: a telnet caller from DOOR32.SYS is on COM1; without
// either drop file the start-up still names DOOR.SYS.
TEST_F(DoorFixture, StartUpFromDoor32SysOpensCom1) {
  WriteConfig();
  machine.WriteFile("DOOR32.SYS", "2\r\n5\r\n38400\r\nBBS\r\n1\r\nJANE DOE\r\nJD\r\n10\r\n30\r\n1\r\n2\r\n");
  machine.TypeKeys("q", 1);
  machine.CallerTypes("\r", 1);
  machine.SetCarrier(false, 5);
  machine.Run(ZorbellaMain);
  EXPECT_NE(machine.CallerReceived().find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(RowWith("Could Not"), 0);
}

TEST_F(DoorFixture, WithoutDoorSysOrDoor32SysStartUpNamesDoorSys) {
  WriteConfig();
  machine.Run(ZorbellaMain);
  EXPECT_NE(RowWith("Could Not Read DOOR.SYS"), 0);
}

}  // namespace

namespace {

// COM1 wired to "door32": a stand-in for the host's ports that records the
// handle it is handed and takes only the ones it is told are open.
class HandleTaker : public pc::LineHandleReceiver {
 public:
  bool AwaitsHandle(int port) const override { return port == 0 && taken < 0; }
  bool TakeHandle(int port, int32_t handle, std::string& error) override {
    if (port != 0 || handle != openHandle) {
      error = "not an open descriptor";
      return false;
    }
    taken = handle;
    return true;
  }
  int32_t openHandle = 5;
  int32_t taken = -1;
};

class Door32LineTest : public Door32Test {
 protected:
  Door32LineTest() {
    pc::InstallLineHandleReceiver(&taker);
    WriteConfig();
  }
  ~Door32LineTest() override { pc::InstallLineHandleReceiver(nullptr); }

  // Runs the door's start-up; true when it ended the program.
  bool StartUp() { return RunDoor([] { InitDoor(); }); }

  HandleTaker taker;
};

TEST_F(Door32LineTest, ThePortGetsTheHandleOnLine2BeforeItOpens) {
  WriteDoor32(Door32Lines());
  ASSERT_FALSE(StartUp());
  EXPECT_EQ(taker.taken, 5);
  EXPECT_EQ(DoorSession.LocalMode, 0);
  EXPECT_EQ(DoorSession.ComPort, 1);
}

struct MisconfiguredCase {
  friend void PrintTo(const MisconfiguredCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  bool door32Sys;
  const char* commType;
  const char* handle;
  const char* message;
};

class Door32LineFailure : public Door32LineTest, public ::testing::WithParamInterface<MisconfiguredCase> {};

TEST_P(Door32LineFailure, EndsAtOnceNamingDoor32SysAndWhatItHeld) {
  const MisconfiguredCase& c = GetParam();
  if (c.door32Sys) {
    std::vector<std::string> lines = Door32Lines();
    lines[0] = c.commType;
    lines[1] = c.handle;
    WriteDoor32(lines);
  } else {
    WriteDoorSys(DoorSysLines());
  }
  ASSERT_TRUE(StartUp());
  EXPECT_EQ(machine.ExitStatus(), 1);
  EXPECT_NE(RowWith(c.message), 0) << machine.Row(3);
  EXPECT_LT(machine.Elapsed(), 0.5);
  EXPECT_EQ(taker.taken, -1);
  EXPECT_EQ(machine.CallerReceived(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Door32LineFailure,
    ::testing::Values(
        MisconfiguredCase{"NoDoor32SysButADoorSys", false, "", "", "COM1 Is Wired To door32, But No DOOR32.SYS Was Read"},
        MisconfiguredCase{"CommType0", true, "0", "-1", "DOOR32.SYS Holds Comm Type 0, Handle -1: No Line For COM1 (door32)"},
        MisconfiguredCase{"CommType3", true, "3", "5", "DOOR32.SYS Holds Comm Type 3, Handle 5: No Line For COM1 (door32)"},
        MisconfiguredCase{"AClosedHandle", true, "2", "77", "DOOR32.SYS Holds Comm Type 2, Handle 77: Not An Open Descriptor"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A door32 line that cannot be handed its handle is a start-up failure like
// any other: the call log says which.
TEST_F(Door32LineTest, TheFailureIsNotedInTheCallLog) {
  pc::SetMachineSettings({{"log", machine.Dir() + "/calls.log"}});
  WriteDoorSys(DoorSysLines());
  EXPECT_EQ(machine.Run(ZorbellaMain), 1);
  pc::SetMachineSettings({});
  EXPECT_NE(machine.ReadFile("calls.log").find("\tfailed\t-\t-\tCOM1 Is Wired To door32, But No DOOR32.SYS Was Read\t"),
            std::string::npos)
      << machine.ReadFile("calls.log");
}

}  // namespace
