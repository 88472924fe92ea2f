// DOOR32.SYS, line by line:
//   1 comm type (0 local, 1 serial, 2 telnet)   7 the user's alias
//   2 comm or socket handle                     8 security level
//   3 baud rate                                 9 minutes left
//   4 BBS software name                        10 emulation (0 ASCII, 1 ANSI,
//   5 user record number                           2 Avatar, 3 RIP, 4 Max Graphics)
//   6 the user's real name                     11 node number
// The handle is the BBS's business: the sysop wires it to COM1 with the
// machine's --com1 option, so a serial and a telnet caller are both on COM1.
#include "door/door32.h"

#include <string>

#include "door/access.h"
#include "door/drop_fields.h"
#include "door/drop_choice.h"
#include "door/session.h"
#include "pc/dosfile.h"

namespace {

constexpr int16_t kNoSuchPort = -1;   // a comm type the door has no port for
constexpr int16_t kPageLength = 23;   // DOOR32.SYS carries none
constexpr char kSysopName[] = "Sysop";  // nor the sysop's name

int16_t PortForCommType(int16_t type) {
  if (type == 0) return 0;
  if (type == 1 || type == 2) return 1;
  return kNoSuchPort;
}

// ANSI, RIP and Max Graphics terminals all take ANSI sequences.
int16_t AnsiForEmulation(int16_t emulation) {
  return emulation == 1 || emulation == 3 || emulation == 4 ? 1 : 0;
}

void ReadDoor32Lines(int h) {
  DoorSessionData& s = DoorSession;
  s.ComPort = PortForCommType(Int16Value(pc::DosLineInput(h)));
  pc::DosLineInput(h);  // the handle
  s.ConnectSpeed = Int32Value(pc::DosLineInput(h));
  s.PortSpeed = s.ConnectSpeed;
  pc::DosLineInput(h);  // the BBS software
  pc::DosLineInput(h);  // the user record
  s.FullName = pc::DosLineInput(h);
  SplitName();
  pc::DosLineInput(h);  // the alias
  s.SecurityLevel = Int16Value(pc::DosLineInput(h));
  s.MinutesAllowed = Int16Value(pc::DosLineInput(h));
  s.AnsiMode = AnsiForEmulation(Int16Value(pc::DosLineInput(h)));
  s.NodeNumber = Int16Value(pc::DosLineInput(h));
}

}  // namespace

// City, phones, password, calls, dates, transfers and the BBS's main directory
// are not in the file and keep their start values (empty, 0).
int16_t ReadDoor32Sys() {
  DoorSessionData& s = DoorSession;
  std::string name = DropFileName("DOOR32.SYS");
  if (FileMissing(name)) return 1;
  int handle = pc::DosOpen(name, pc::DosAccess::Read, DropFileShare());
  ReadDoor32Lines(handle);
  pc::DosClose(handle);
  s.SysopName = kSysopName;
  s.PageLength = kPageLength;
  FinishFirstName(s.SysopName);
  return 0;
}
