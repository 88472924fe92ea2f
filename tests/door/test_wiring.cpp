// How the door takes its line: a local login on a PC without the sysop's terminal,
// and the speeds modern drop files give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/serial/serial.h"
#include "door/session.h"
#include "game/zorbella.h"
#include "pc/services/keyboard.h"
#include "pc/hardware/ports.h"
#include "support/door_fixture.h"

namespace {

constexpr uint16_t kF8 = pc::kScanF8 << 8;
constexpr uint16_t kCom1 = 0x3F8;

class LineTest : public DoorFixture {
 protected:
  std::string StatusText() const { return machine.Row(24) + machine.Row(25); }

  void DoorSysWith(const std::string& port, const std::string& speed) {
    WriteConfig();
    std::vector<std::string> lines = DoorSysLines();
    lines[0] = port;
    lines[1] = speed;
    WriteDoorSys(lines);
  }
};

TEST_F(LineTest, ALocalLoginWithoutATerminalPlaysOnCom1) {
  DoorSysWith("COM0:", "2400");
  machine.SetLocalConsole(false);
  machine.CallerTypes(" ", 1);
  machine.CallerTypes("q\r", 2);
  machine.Run(ZorbellaMain);
  EXPECT_EQ(machine.ExitStatus(), 0);
  EXPECT_EQ(DoorSession.LocalMode, 0);
  std::string sent = machine.CallerReceived();
  EXPECT_NE(sent.find("Press "), std::string::npos);
  EXPECT_NE(sent.find("This is your first visit to ZORBELLA!!!"), std::string::npos);
  EXPECT_NE(sent.find("Returning to Test BBS."), std::string::npos);
  EXPECT_EQ(machine.CallerLineSpeed(), 2400);
  EXPECT_EQ(StatusText().find("Local"), std::string::npos) << StatusText();
}

TEST_F(LineTest, ALocalLoginWithoutASpeedRunsCom1AtItsFastest) {
  DoorSysWith("COM0:", "0");
  machine.SetLocalConsole(false);
  machine.CallerTypes(" ", 1);
  machine.CallerTypes("q\r", 2);
  machine.Run(ZorbellaMain);
  EXPECT_EQ(machine.ExitStatus(), 0);
  EXPECT_EQ(DoorSession.ConnectSpeed, 0);
  EXPECT_EQ(machine.CallerLineSpeed(), 115200);
  EXPECT_NE(machine.CallerReceived().find("Returning to Test BBS."), std::string::npos);
}

TEST_F(LineTest, ALocalLoginWithATerminalStaysLocal) {
  DoorSysWith("COM0:", "2400");
  machine.PressKey(kF8, 1);
  machine.Run(ZorbellaMain);
  EXPECT_EQ(DoorSession.LocalMode, 1);
  EXPECT_EQ(machine.CallerReceived(), "");
  EXPECT_NE(RowWith("Returning to Test BBS."), 0);
}

TEST(LineWithoutCom1, ALocalLoginWithNeitherTerminalNorCom1EndsAtOnce) {
  pc::TestMachine machine(/*withCallerLine=*/false);
  ResetProgramState();
  machine.WriteFile("ZORBELL.CFG", ".\r\nTest BBS\r\n0\r\nNONE\r\nNONE\r\n");
  std::string doorSys = "COM0:\r\n2400\r\n";
  for (int line = 3; line <= 35; ++line) doorSys += (line == 20 ? "GR" : "1") + std::string("\r\n");
  machine.WriteFile("DOOR.SYS", doorSys);
  machine.SetLocalConsole(false);
  EXPECT_EQ(machine.Run(ZorbellaMain), 1);
  EXPECT_LE(machine.Elapsed(), 1);  // no wait: only the probe's idle polls passed
  bool shown = false;
  for (int row = 1; row <= 23; ++row)
    shown = shown || machine.Row(row).find("No Local Console And No Communications Port") != std::string::npos;
  EXPECT_TRUE(shown) << machine.Row(3);
  ResetProgramState();
}

TEST_F(LineTest, ADoorSysAt57600Plays) {
  DoorSysWith("COM1:", "57600");
  machine.CallerTypes(" ", 1);
  machine.CallerTypes("q\r", 2);
  machine.Run(ZorbellaMain);
  EXPECT_EQ(machine.ExitStatus(), 0);
  EXPECT_EQ(DoorSession.ConnectSpeed, 57600);
  EXPECT_EQ(machine.CallerLineSpeed(), 57600);
  EXPECT_NE(machine.CallerReceived().find("This is your first visit to ZORBELLA!!!"), std::string::npos);
  EXPECT_NE(StatusText().find("57600"), std::string::npos) << StatusText();
}

struct SpeedCase {
  int32_t baud;
  int divisor;
};

class SpeedTable : public DoorFixture, public ::testing::WithParamInterface<SpeedCase> {};

// The divisor as the UART holds it, and the speed its line was given.
TEST_P(SpeedTable, ProgramsTheRateTheUartCanRun) {
  const SpeedCase& c = GetParam();
  ASSERT_EQ(ComOpen(0, c.baud, 0, 0), 0);
  ASSERT_EQ(ComSetLine(0, 8), 0);
  pc::outp(kCom1 + 3, 0x83);
  int divisor = pc::inp(kCom1) | (pc::inp(kCom1 + 1) << 8);
  pc::outp(kCom1 + 3, 0x03);
  EXPECT_EQ(divisor, c.divisor) << c.baud;
  EXPECT_EQ(machine.CallerLineSpeed(), 115200 / c.divisor) << c.baud;
  ComClose();
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedTable,
                         ::testing::Values(SpeedCase{300, 384}, SpeedCase{110, 384}, SpeedCase{600, 96},
                                           SpeedCase{1200, 96}, SpeedCase{2400, 48}, SpeedCase{9600, 12},
                                           SpeedCase{14400, 6}, SpeedCase{19200, 6}, SpeedCase{28800, 3},
                                           SpeedCase{33600, 3}, SpeedCase{38400, 3}, SpeedCase{57600, 2},
                                           SpeedCase{115200, 1}, SpeedCase{230400, 1}, SpeedCase{0, 1},
                                           SpeedCase{-2400, 1}));

}  // namespace
