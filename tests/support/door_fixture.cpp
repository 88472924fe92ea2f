#include "support/door_fixture.h"

#include "game/zorbella.h"
#include "support/session_setup.h"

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

void DoorFixture::StartLocal(int minutes, bool ansi) { StartLocalSession(minutes, ansi); }

void DoorFixture::StartRemote(int minutes, bool ansi) {
  ASSERT_TRUE(StartRemoteSession(minutes, ansi)) << "no UART on COM1, or it would not take 2400 8N1";
}

bool DoorFixture::RunDoor(const std::function<void()>& code) { return machine.RunUntilEnd(code); }

int DoorFixture::RowWith(std::string_view text) const {
  for (int row = 1; row <= 25; ++row) {
    if (machine.Row(row).find(text) != std::string::npos) return row;
  }
  return 0;
}
