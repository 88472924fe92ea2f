#include "support/session_setup.h"

#include "door/console/output.h"
#include "door/time_of_day.h"
#include "door/serial/serial.h"
#include "door/session.h"

void StartLocalSession(int minutes, bool ansi) {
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

bool StartRemoteSession(int minutes, bool ansi) {
  StartLocalSession(minutes, ansi);
  DoorSession.ComPort = 1;
  DoorSession.ConnectSpeed = 2400;
  DoorSession.PortSpeed = 2400;
  if (ComOpen(0, 2400, 0, 0) != 0 || ComSetLine(0, 8) != 0) return false;
  DoorSession.LocalMode = 0;
  return true;
}
