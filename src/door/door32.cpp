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
#include "door/drop_choice.h"
#include "door/drop_fields.h"
#include "pc/services/dosfile.h"
#include "pc/services/line_handle.h"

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

// The name the caller goes by: his alias, as boards file him under it in
// DOOR.SYS too and keep the real name private; the real name only when the
// board left the alias empty.
std::string CallerName(const std::string& realName, const std::string& alias) {
  return alias.find_first_not_of(' ') == std::string::npos ? realName : alias;
}

DropCall Door32Call(int h) {
  DropCall read;
  CallData& s = read.call;
  Door32Line& line = read.door32.emplace();
  line.commType = Int16Value(pc::DosLineInput(h));
  s.ComPort = PortForCommType(line.commType);
  line.handle = Int32Value(pc::DosLineInput(h));
  s.ConnectSpeed = Int32Value(pc::DosLineInput(h));
  s.PortSpeed = s.ConnectSpeed;
  pc::DosLineInput(h);  // the BBS software
  pc::DosLineInput(h);  // the user record
  std::string realName = pc::DosLineInput(h);
  s.FullName = CallerName(realName, pc::DosLineInput(h));
  SplitName(s);
  s.SecurityLevel = Int16Value(pc::DosLineInput(h));
  s.MinutesAllowed = Int16Value(pc::DosLineInput(h));
  s.AnsiMode = AnsiForEmulation(Int16Value(pc::DosLineInput(h)));
  s.NodeNumber = Int16Value(pc::DosLineInput(h));
  return read;
}

}  // namespace

// City, phones, password, calls, dates, transfers and the BBS's main directory
// are not in the file and keep their start values (empty, 0).
DropFileRead ReadDoor32Sys(const DropFileSource& source) {
  std::string name = DropFileName(source, "DOOR32.SYS");
  int handle = OpenIfPresent(name, DropFileShare(source.Known.NodeNumber));
  if (handle < 0) return DropFileRead::Failed("DOOR32.SYS", ReadCause::kMissing);
  DropCall read = Door32Call(handle);
  pc::DosClose(handle);
  read.call.SysopName = kSysopName;
  read.call.PageLength = kPageLength;
  FinishFirstName(read.call, read.call.SysopName);
  return DropFileRead::Read(read);
}

namespace {

std::string WhatDoor32Held(const Door32Line& line) {
  return "DOOR32.SYS Holds Comm Type " + std::to_string(line.commType) + ", Handle " +
         std::to_string(line.handle);
}

// Empty when the port took the handle; else what is wrong.
std::string HandHandleTo(int port, const std::optional<Door32Line>& line) {
  std::string portName = port == 0 ? "COM1" : "COM2";
  if (!line) return portName + " Is Wired To door32, But No DOOR32.SYS Was Read";
  if (line->commType != 1 && line->commType != 2) {
    return WhatDoor32Held(*line) + ": No Line For " + portName + " (door32)";
  }
  std::string error;
  if (!pc::HandSerialLineHandle(port, line->handle, error)) return WhatDoor32Held(*line) + ": Not An Open Descriptor";
  return "";
}

}  // namespace

std::string HandDoor32Handle(const std::optional<Door32Line>& line) {
  for (int port = 0; port < 2; ++port) {
    if (!pc::SerialLineAwaitsHandle(port)) continue;
    std::string problem = HandHandleTo(port, line);
    if (!problem.empty()) return problem;
  }
  return "";
}
