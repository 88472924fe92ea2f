// The sysop's status rows 24 and 25.
#include <gtest/gtest.h>

#include "door/console/input.h"
#include "door/console/output.h"
#include "door/session.h"
#include "door/status_line.h"
#include "door/sysop_keys.h"
#include "support/door_fixture.h"

namespace {

std::string Padded(const std::string& text) {
  std::string row = text;
  row.resize(80, ' ');
  return row;
}

class StatusTest : public DoorFixture {
 protected:
  StatusTest() {
    StartLocal();
    DoorSessionData& s = DoorSession;
    s.NodeNumber = 0;
    s.FullName = "JOHN Q PUBLIC";
    s.LastDateOn = "12/01/26";
    s.TimesOn = 42;
    s.SecurityLevel = 20;
    s.Uploads = 5;
    s.Downloads = -7;
    s.City = "SPRINGFIELD";
    s.HomePhone = "555-1234";
    s.BusinessPhone = "555-9876";
    s.Password = "PASSWORD";
    s.ExpireDate = "12/31/99";
    s.PageLength = 23;
  }
};

TEST_F(StatusTest, StandardViewOfALocalLogin) {
  EXPECT_FALSE(RunDoor([] {
    DoorPrintAt(5, 7, "text");
    StatusLine(0);
  }));
  EXPECT_EQ(machine.Row(24), Padded(" 0 (Local) JOHN Q PUBLIC" + std::string(17, ' ') +
                                    std::string(26, ' ') + "10:00  10:00"));
  EXPECT_EQ(machine.Row(25), Padded(" 12/01/26  TO = 42    Level = 20    U = 5    D =-7"
                                    "      [End]=Keys"));
  EXPECT_EQ(machine.Attr(24, 1), 0x70);
  EXPECT_EQ(machine.Attr(25, 80), 0x70);
  EXPECT_EQ(DoorSession.StatusClockOn, 1);
  int row = 0, col = 0;
  machine.Cursor(row, col);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(col, 11);
  EXPECT_EQ(machine.Text(5, 7, 4), "text");
}

TEST_F(StatusTest, ConnectSpeedRightAligned) {
  DoorSession.LocalMode = 0;
  DoorSession.NodeNumber = 12;
  DoorSession.ConnectSpeed = 2400;
  EXPECT_FALSE(RunDoor([] { StatusLine(0); }));
  EXPECT_EQ(machine.Text(24, 1, 11), "12 ( 2400) ");
  DoorSession.ConnectSpeed = 14400;
  EXPECT_FALSE(RunDoor([] { StatusLine(0); }));
  EXPECT_EQ(machine.Text(24, 1, 11), "12 (14400) ");
}

TEST_F(StatusTest, AWiderSpeedTakesItsRoomFromTheNameAndTheClocksStayPut) {
  DoorSession.LocalMode = 0;
  DoorSession.NodeNumber = 123;
  DoorSession.ConnectSpeed = 115200;
  EXPECT_FALSE(RunDoor([] { StatusLine(0); }));
  EXPECT_EQ(machine.Text(24, 1, 13), "123 (115200) ");
  EXPECT_EQ(machine.Text(24, 14, 28), "JOHN Q PUBLIC" + std::string(15, ' '));
  EXPECT_EQ(machine.Text(24, 68, 13), "10:00  10:00 ");
}

TEST_F(StatusTest, KeysView) {
  EXPECT_FALSE(RunDoor([] { StatusLine(2); }));
  EXPECT_EQ(machine.Row(24),
            Padded("            [F5] = Dos Shell        [F8] = Twit            [F10] = Chat"));
  EXPECT_EQ(machine.Row(25),
            Padded("          [Home] = User Info      [CF10] = Answer Page      [\x18\x19] = Time"));
  EXPECT_EQ(DoorSession.StatusClockOn, 0);
}

TEST_F(StatusTest, EverySysopKeyWithHelpStandsOnTheKeysView) {
  EXPECT_FALSE(RunDoor([] { StatusLine(2); }));
  for (const SysopKey& entry : SysopKeys()) {
    const SysopKeyHelp& help = entry.help;
    if (help.label.empty()) continue;
    std::string shown = std::string(help.label) + " = " + std::string(help.text);
    EXPECT_NE(machine.Row(24 + help.row).find(shown), std::string::npos) << shown;
  }
}

TEST_F(StatusTest, DetailsViewHidesThePassword) {
  EXPECT_FALSE(RunDoor([] { StatusLine(4); }));
  EXPECT_EQ(machine.Row(24), Padded(" SPRINGFIELD" + std::string(18, ' ') +
                                    "   Home : 555-1234   Bus : 555-9876"));
  EXPECT_EQ(machine.Row(25), Padded(" Pwrd : ********         Subscription : 12/31/99       Page : 23"));
}

TEST_F(StatusTest, ClockIsNotRefreshedOutsideTheStandardView) {
  machine.TypeKeys("\r", 130);
  std::string buffer = " ";
  EXPECT_FALSE(RunDoor([&] {
    StatusLine(2);
    UpdateStatusClock();
    DoorInput(buffer);
  }));
  EXPECT_EQ(machine.Text(24, 1, 28), "            [F5] = Dos Shell");
  EXPECT_EQ(machine.Text(24, 75, 5), "     ");
}

TEST_F(StatusTest, LongFieldsAreCutToTheirColumns) {
  DoorSession.FullName = std::string(40, 'N');
  DoorSession.Password = std::string(20, 'p');
  EXPECT_FALSE(RunDoor([] { StatusLine(0); }));
  EXPECT_EQ(machine.Text(24, 12, 31), std::string(30, 'N') + " ");
  EXPECT_EQ(machine.Text(24, 68, 5), "10:00");
  EXPECT_FALSE(RunDoor([] { StatusLine(4); }));
  EXPECT_EQ(machine.Text(25, 1, 25), " Pwrd : ************     ");
}

TEST_F(StatusTest, ControlCharactersInTheNameShowAsQuestionMarks) {
  DoorSession.FullName = "JOHN\x1b[2J\x7f";
  EXPECT_FALSE(RunDoor([] { StatusLine(0); }));
  EXPECT_EQ(machine.Text(24, 1, 20), " 0 (Local) JOHN?[2J?");
}

}  // namespace
