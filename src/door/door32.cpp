// DOOR32.SYS, line by line:
//   1 comm type (0 local, 1 serial, 2 telnet)   7 the user's alias
//   2 comm or socket handle                     8 security level
//   3 baud rate                                 9 minutes left
//   4 BBS software name                        10 emulation (0 ASCII, 1 ANSI,
//   5 user record number                           2 Avatar, 3 RIP, 4 Max Graphics)
//   6 the user's real name                     11 node number
// The caller is filed under his alias (line 7), under the real name only
// when the alias is empty.
// A serial and a telnet caller are both on COM1. The sysop either wires the
// handle to COM1 himself (--com1 fd:N) or wires COM1 to "door32", and the door
// hands the port the handle once it has read this file.
#include "door/door32.h"

#include <string>

#include "door/file_access.h"
#include "door/console/output.h"
#include "door/drop_fields.h"
#include "door/drop_choice.h"
#include "door/session.h"
#include "pc/services/dosfile.h"
#include "pc/services/line_handle.h"
#include "pc/services/program.h"

namespace {

// What the DOOR32.SYS read said about the line.
struct Door32Line {
  bool read = false;
  int16_t commType = 0;
  int32_t handle = -1;
};

Door32Line door32;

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

// The name the caller goes by: his alias, as boards file him under it in
// DOOR.SYS too and keep the real name private; the real name only when the
// board left the alias empty.
std::string CallerName(const std::string& realName, const std::string& alias) {
  return alias.find_first_not_of(' ') == std::string::npos ? realName : alias;
}

void ReadDoor32Lines(int h) {
  DoorSessionData& s = DoorSession;
  door32.commType = Int16Value(pc::DosLineInput(h));
  s.ComPort = PortForCommType(door32.commType);
  door32.handle = Int32Value(pc::DosLineInput(h));
  s.ConnectSpeed = Int32Value(pc::DosLineInput(h));
  s.PortSpeed = s.ConnectSpeed;
  pc::DosLineInput(h);  // the BBS software
  pc::DosLineInput(h);  // the user record
  std::string realName = pc::DosLineInput(h);
  s.FullName = CallerName(realName, pc::DosLineInput(h));
  SplitName();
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
  door32.read = true;
  s.SysopName = kSysopName;
  s.PageLength = kPageLength;
  FinishFirstName(s.SysopName);
  return 0;
}

namespace {

[[noreturn]] void Door32Failure(const std::string& what) {
  const std::string& crLf = DoorSession.CrLf;
  DoorPrint(crLf + crLf + what + crLf);
  pc::EndProgram(1);
}

std::string WhatDoor32Held() {
  return "DOOR32.SYS Holds Comm Type " + std::to_string(door32.commType) + ", Handle " +
         std::to_string(door32.handle);
}

void HandHandleTo(int port) {
  std::string portName = port == 0 ? "COM1" : "COM2";
  if (!door32.read) Door32Failure(portName + " Is Wired To door32, But No DOOR32.SYS Was Read");
  if (door32.commType != 1 && door32.commType != 2) {
    Door32Failure(WhatDoor32Held() + ": No Line For " + portName + " (door32)");
  }
  std::string error;
  if (!pc::HandSerialLineHandle(port, door32.handle, error)) {
    Door32Failure(WhatDoor32Held() + ": Not An Open Descriptor");
  }
}

}  // namespace

void HandDoor32Handle() {
  for (int port = 0; port < 2; ++port) {
    if (pc::SerialLineAwaitsHandle(port)) HandHandleTo(port);
  }
}

void ResetDoor32State() { door32 = Door32Line{}; }
