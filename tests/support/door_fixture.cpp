#include "support/door_fixture.h"

#include "door/console/output.h"
#include "door/gettime.h"
#include "door/serial/serial.h"
#include "door/session.h"
#include "game/zorbella.h"

DoorFixture::DoorFixture() { ResetProgramState(); }

DoorFixture::~DoorFixture() { ResetProgramState(); }

void DoorFixture::WriteConfig(const std::string& dropPath, const std::string& bbsName,
                              int pcbMode, const std::string& plainBulletin,
                              const std::string& ansiBulletin) {
  machine.WriteFile("ZORBELL.CFG", dropPath + "\r\n" + bbsName + "\r\n" +
                                       std::to_string(pcbMode) + "\r\n" + plainBulletin +
                                       "\r\n" + ansiBulletin + "\r\n");
}

std::vector<std::string> DoorFixture::DoorSysLines() {
  return {
      "COM1:",          // 1 port
      "2400",           // 2 connect speed
      "8",              // 3 data bits
      "1",              // 4 node
      "N",              // 5 port speed rule
      "Y",              // 6
      "Y",              // 7
      "Y",              // 8
      "Y",              // 9
      "JOHN Q PUBLIC",  // 10 name
      "SPRINGFIELD",    // 11 city
      "555-1234",       // 12 home phone
      "555-9876",       // 13 business phone
      "SECRET",         // 14 password
      "20",             // 15 security level
      "42",             // 16 calls
      "12/01/26",       // 17 last call
      "3600",           // 18 seconds left
      "60",             // 19 minutes left
      "GR",             // 20 graphics
      "23",             // 21 page length
      "N",              // 22
      "1,2,3",          // 23
      "1",              // 24
      "12/31/99",       // 25 subscription expiry
      "1",              // 26
      "Y",              // 27
      "5",              // 28 uploads
      "7",              // 29 downloads
      "0",              // 30
      "0",              // 31
      "0",              // 32
      ".",              // 33 main directory
      "",               // 34
      "FRED SMITH",     // 35 sysop
  };
}

void DoorFixture::WriteDoorSys(const std::vector<std::string>& lines, std::string_view lineEnd) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += lineEnd;
  }
  machine.WriteFile("DOOR.SYS", text);
}

void DoorFixture::StartLocal(int minutes, bool ansi) {
  DoorSessionData& s = DoorSession;
  s.DropPath = ".";
  s.BbsName = "Test BBS";
  s.LocalMode = 1;
  BindLocalFlag(&s.LocalMode);
  s.CrLf = "\r\n";
  s.TimeExpiredText = "\r\n\r\nYour Time Has Expired!\r\n";
  s.TimeWarningText = "\r\nYou Have Less Than 5 Minutes Left!\r\n\r\n";
  s.AnsiClearText = "\x1b[2J";
  s.FullName = "TEST CALLER";
  s.FirstName = "Test";
  s.LastName = "Caller";
  s.SysopName = "FRED SMITH";
  s.AnsiMode = ansi ? 1 : 0;
  s.PageLength = 23;
  s.MinutesAllowed = static_cast<int16_t>(minutes);
  s.StartTime = GetTime();
  s.StartClock = ClockNow();
  s.ClockText = s.StartClock;
}

void DoorFixture::StartRemote(int minutes, bool ansi) {
  StartLocal(minutes, ansi);
  DoorSession.ComPort = 1;
  DoorSession.ConnectSpeed = 2400;
  DoorSession.PortSpeed = 2400;
  ASSERT_EQ(ComOpen(0, 2400, 0, 0), 0) << "no UART on COM1";
  ASSERT_EQ(ComSetLine(0, 8), 0);
  DoorSession.LocalMode = 0;
}

bool DoorFixture::RunDoor(const std::function<void()>& code) { return machine.RunUntilEnd(code); }

int DoorFixture::RowWith(std::string_view text) const {
  for (int row = 1; row <= 25; ++row) {
    if (machine.Row(row).find(text) != std::string::npos) return row;
  }
  return 0;
}
