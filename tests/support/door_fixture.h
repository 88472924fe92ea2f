// DoorFixture: a GoogleTest fixture for tests of the door and of the game on the
// test machine.
//
//   - `machine` is a fresh pc::TestMachine (virtual clock, scripted keys, a scripted
//     caller line on COM1, a temporary directory as the current directory).
//   - Every program-wide record is reset (ResetProgramState) before and after each
//     test, so tests may run the whole program in-process.
//   - WriteConfig and WriteDoorSys write ZORBELL.CFG and DOOR.SYS with chosen fields.
//   - StartLocal and StartRemote put DoorSession into the state that start-up would
//     leave for a local login or a remote caller on COM1, without running start-up:
//     no file is read and nothing is drawn.
//   - RunDoor runs a piece of door code under the PC; it returns true when the code
//     ended the program (Leave, a watch, a fatal error), false when it returned.
//   - RowWith finds a text on the local screen.
//
// Example:
//   TEST_F(DoorFixture, EchoesTheAnswer) {
//     StartRemote();
//     machine.CallerTypes("y\r");
//     std::string answer = " ";
//     EXPECT_FALSE(RunDoor([&] { DoorInput(answer); }));
//     EXPECT_EQ(answer, "Y");
//   }
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_machine.h"

class DoorFixture : public ::testing::Test {
 protected:
  DoorFixture();
  ~DoorFixture() override;

  // The five lines of ZORBELL.CFG, with CR LF line ends. The drop files are looked
  // for in dropPath ("." is the door's own directory).
  void WriteConfig(const std::string& dropPath = ".", const std::string& bbsName = "Test BBS",
                   int pcbMode = 0, const std::string& plainBulletin = "NONE",
                   const std::string& ansiBulletin = "NONE");

  // The 35 lines of a DOOR.SYS, index 0 = line 1: a caller JOHN Q PUBLIC on COM1:
  // at 2400, node 1, 60 minutes left, ANSI ("GR"), page length 23, main directory ".".
  // Change entries before writing them.
  static std::vector<std::string> DoorSysLines();

  // Writes DOOR.SYS in the door's directory, each line followed by lineEnd.
  void WriteDoorSys(const std::vector<std::string>& lines, std::string_view lineEnd = "\r\n");

  // DoorSession as start-up leaves it for a local login: LocalMode 1 (bound to the
  // output layer), the fixed texts, caller "Test Caller", BBS "Test BBS", the given
  // minutes from now, page length 23, ANSI as given.
  void StartLocal(int minutes = 60, bool ansi = true);

  // The same for a remote caller on COM1 at 2400 bit/s: the port is opened and set
  // to 8 data bits, LocalMode 0. Fails the test when the port does not open.
  void StartRemote(int minutes = 60, bool ansi = true);

  bool RunDoor(const std::function<void()>& code);

  // The first row (1-25) of the local screen that contains text; 0 when none does.
  int RowWith(std::string_view text) const;

  pc::TestMachine machine;
};
