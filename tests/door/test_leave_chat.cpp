// Leaving the door, and the sysop's chat.
#include <gtest/gtest.h>

#include "door/console/input.h"
#include "door/sysop_chat.h"
#include "door/leave.h"
#include "door/session.h"
#include "pc/services/keyboard.h"
#include "pc/hardware/ports.h"
#include "support/door_fixture.h"

namespace {

class LeaveTest : public DoorFixture {};

TEST_F(LeaveTest, RemoteCallerGetsTheMessageAndKeepsTheLine) {
  StartRemote(60, true);
  DoorSession.BbsName = "";
  EXPECT_TRUE(RunDoor([] { Leave(); }));
  EXPECT_EQ(machine.CallerReceived(), "\x1b[0;1;33m\r\n\r\nReturning to .\r\n");
  EXPECT_EQ(pc::inp(0x3F9), 0);
  EXPECT_EQ(pc::inp(0x3FC) & 0x03, 0x03);
  int row = 0, col = 0;
  machine.Cursor(row, col);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 1);
}

TEST_F(LeaveTest, LocalLoginTouchesNoPort) {
  StartLocal();
  EXPECT_TRUE(RunDoor([] { Leave(); }));
  EXPECT_EQ(RowWith("Returning to Test BBS."), 3);
  EXPECT_EQ(machine.CallerReceived(), "");
}

class ChatTest : public DoorFixture {
 protected:
  // Runs a chat with the given sysop keys, ended by Esc.
  void Chat(const std::string& keys) {
    machine.TypeKeys(keys + "\x1b");
    EXPECT_FALSE(RunDoor([] { SysopChat(); }));
  }
};

TEST_F(ChatTest, GreetsAndKeepsLetterCase) {
  StartLocal();
  Chat("Hello");
  EXPECT_EQ(machine.Text(3, 1, 22), "Hi, This is FRED SMITH");
  EXPECT_EQ(machine.Text(5, 1, 6), "Hello ");
  EXPECT_EQ(DoorSession.InChat, 0);
}

TEST_F(ChatTest, WordCrossingColumn76MovesToTheNextLine) {
  StartLocal();
  Chat(std::string(72, 'a') + " bcde");
  EXPECT_EQ(machine.Row(5), std::string(72, 'a') + std::string(8, ' '));
  EXPECT_EQ(machine.Text(6, 1, 5), "bcde ");
}

TEST_F(ChatTest, SpaceOnAFullLineEndsTheLine) {
  StartLocal();
  Chat(std::string(76, 'a') + " z");
  EXPECT_EQ(machine.Text(5, 1, 77), std::string(76, 'a') + " ");
  EXPECT_EQ(machine.Text(6, 1, 2), "z ");
  EXPECT_EQ(DoorSession.LineCount, 2);  // the greeting's line end and this one
}

TEST_F(ChatTest, BackspaceAndDeleteEraseButNotPastTheLineStart) {
  StartLocal();
  Chat("\babc\b\x7f" "d");
  EXPECT_EQ(machine.Text(5, 1, 3), "ad ");
}

TEST_F(ChatTest, CallerTypesToo) {
  StartRemote(60, false);
  machine.CallerTypes("hi there", 1);
  machine.CallerTypes("\x1b", 2);
  EXPECT_FALSE(RunDoor([] { SysopChat(); }));
  EXPECT_EQ(machine.Text(5, 1, 8), "hi there");
  EXPECT_NE(machine.CallerReceived().find("hi there"), std::string::npos);
}

TEST_F(ChatTest, ChatTimeIsGivenBack) {
  StartLocal(10);
  machine.TypeKeys("\x1b", 700);
  EXPECT_FALSE(RunDoor([] { SysopChat(); }));
  EXPECT_EQ(DoorSession.MinutesAdjust, 12);  // 700 s = 11.67 minutes
  EXPECT_EQ(DoorSession.MinutesLeft, 10);
}

TEST_F(ChatTest, F10DuringAChatIsIgnored) {
  StartLocal();
  machine.TypeKeys("a");
  machine.PressKey(pc::kScanF10 << 8);
  machine.TypeKeys("b\x1b");
  EXPECT_FALSE(RunDoor([] { SysopChat(); }));
  EXPECT_EQ(machine.Text(5, 1, 3), "ab ");
  EXPECT_EQ(RowWith("Hi, This is"), 3);
}

}  // namespace

// A caller without pages (page length 0) types several lines at once: every
// character after each Enter reaches the chat.
TEST_F(ChatTest, WithoutPagesEveryTypedCharacterArrives) {
  StartRemote(60, false);
  DoorSession.PageLength = 0;
  machine.CallerTypes("hello\rworld\ragain\r", 1);
  machine.CallerTypes("\x1b", 2);
  EXPECT_FALSE(RunDoor([] { SysopChat(); }));
  EXPECT_EQ(machine.Text(5, 1, 6), "hello ");
  EXPECT_EQ(machine.Text(6, 1, 6), "world ");
  EXPECT_EQ(machine.Text(7, 1, 6), "again ");
  std::string sent = machine.CallerReceived();
  EXPECT_NE(sent.find("world"), std::string::npos) << sent;
  EXPECT_NE(sent.find("again"), std::string::npos) << sent;
}
