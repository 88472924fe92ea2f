// INITDOOR: the start-up of the door, the choice of drop-file reader, and the
// conversions every reader applies to its fields.
#include "door/door_startup.h"

#include <cmath>
#include <string>

#include "door/file_access.h"
#include "door/call_log.h"
#include "door/console/input.h"
#include "door/console/local.h"
#include "door/console/output.h"
#include "door/door32.h"
#include "door/door_state.h"
#include "door/drop_choice.h"
#include "door/drop_fields.h"
#include "door/drop_file_table.h"
#include "door/time_of_day.h"
#include "door/pcboard_sys.h"
#include "door/serial/serial.h"
#include "door/session.h"
#include "door/startup_seed.h"
#include "door/status_line.h"
#include "door/wait_seconds.h"
#include "pc/services/console_service.h"
#include "pc/services/dosfile.h"
#include "pc/services/line_facts.h"
#include "pc/services/program.h"
#include "text/basic_val.h"
#include "text/little_endian.h"

namespace {

// --- conversions of drop-file fields

// A number rounded to the nearest integer and held within the field's range.
int32_t Clamped(double value, double lo, double hi) {
  double rounded = std::round(value);
  if (!(rounded >= lo)) return static_cast<int32_t>(lo);  // also NaN
  if (rounded > hi) return static_cast<int32_t>(hi);
  return static_cast<int32_t>(rounded);
}

}  // namespace

int16_t Int16Value(std::string_view text) {
  return static_cast<int16_t>(Clamped(text::BasicVal(text), -32768.0, 32767.0));
}

int32_t Int32Value(std::string_view text) {
  return Clamped(text::BasicVal(text), -2147483648.0, 2147483647.0);
}

namespace {

// --- the names

char Lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch; }
char Upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch; }

// First letter upper case, the rest lower case; only A-Z and a-z change.
std::string Capitalized(std::string text) {
  for (char& ch : text) ch = Lower(ch);
  if (!text.empty()) text[0] = Upper(text[0]);
  return text;
}

}  // namespace

// FirstName and LastName from FullName: the first word, and the rest.
void SplitName() {
  const std::string& full = DoorSession.FullName;
  size_t blank = full.find(' ');
  if (blank == std::string::npos) {
    DoorSession.FirstName = full;
    return;
  }
  DoorSession.FirstName = full.substr(0, blank);
  DoorSession.LastName = Capitalized(full.substr(blank + 1));
}

// A caller logged in as SYSOP is called by the sysop's name.
void FinishFirstName(const std::string& sysopName) {
  if (DoorSession.FirstName == "SYSOP") DoorSession.FirstName = sysopName;
  DoorSession.FirstName = Capitalized(DoorSession.FirstName);
}

// Drop files are opened shared with the other nodes when there are any.
pc::DosShare DropFileShare() {
  return DoorSession.NodeNumber != 0 ? pc::DosShare::DenyNone : pc::DosShare::Compatibility;
}

std::string TrimmedField(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

int16_t BinaryInt16(const std::string& record, size_t offset) { return text::Int16At(record.data() + offset); }

void SkipLines(int handle, int count) {
  for (int i = 0; i < count; ++i) pc::DosLineInput(handle);
}

namespace {

// --- start-up

// The failure's message on the local screen, and with its cause in the log.
[[noreturn]] void StartupFailure(const std::string& what, const std::string& cause) {
  NoteStartFailure(what, cause);
  const std::string& crLf = DoorSession.CrLf;
  DoorPrint(crLf + crLf + what + crLf);
  pc::EndProgram(1);
}

// Why the drop file could not be read: where the door looked for it.
std::string DropFileCause() {
  const DoorSessionData& s = DoorSession;
  if (!s.DropFileGiven.empty()) return s.DropFileGiven + ": not found or not readable";
  std::string name = s.PcbMode == 1 ? "PCBOARD.SYS" : "DOOR.SYS";
  return "no readable " + name + " in the drop-file directory " + (s.DropPath.empty() ? "." : s.DropPath);
}

// Why the caller's port could not be opened: its line's error, or the port that
// has none.
std::string PortCause() {
  std::string port = "COM" + std::to_string(DoorSession.ComPort);
  std::string why = pc::SerialLineError(DoorSession.ComPort - 1);
  if (!why.empty()) return port + ": " + why;
  if (DoorSession.ComPort < 1 || DoorSession.ComPort > 2) return port + ": only COM1 and COM2 can be opened";
  return port + " has no line (--com" + std::to_string(DoorSession.ComPort) + " LINE)";
}

// Opens the caller's port; false when it cannot be used. Only COM1 and COM2 can
// open, as no IRQ or address is given for the others.
bool OpenCallerPort() {
  if (ComOpen(static_cast<int16_t>(DoorSession.ComPort - 1), DoorSession.PortSpeed, 0, 0) != 0) {
    return false;
  }
  if (ComSetLine(0, 8) != 0) {
    ComClose();
    return false;
  }
  return true;
}

// A local login on a PC without the sysop's screen and keyboard would play to
// nobody: it plays on COM1 instead, as a remote session, when COM1 has a UART.
void PlayLocalLoginOnCom1() {
  DoorSession.ComPort = 1;
  if (OpenCallerPort()) {
    DoorSession.LocalMode = 0;
    return;
  }
  DoorSession.ComPort = 0;
  std::string why = pc::SerialLineError(0);
  StartupFailure("No Local Console And No Communications Port", why.empty() ? "COM1 has no line" : "COM1: " + why);
}

}  // namespace

void BeginDoorStart() {
  DoorSessionData& s = DoorSession;
  s.CrLf = "\r\n";
  s.TimeExpiredText = s.CrLf + s.CrLf + "Your Time Has Expired!" + s.CrLf;
  s.TimeWarningText = s.CrLf + "You Have Less Than 5 Minutes Left!" + s.CrLf + s.CrLf;
  s.AnsiClearText = "\x1b[2J";
  s.LineCount = 0;
  s.TimeWarning = 0;

  LocalClearScreen();
  DoorPrint("\x1b[0;1;33m");
  LocalShowCursor(1);
  s.StartTime = GetTime();
  s.StartClock = ClockNow();
}

void FinishDoorStart() {
  pc::ServeConsoleAsNode(DoorSession.NodeNumber);
  StatusLine(0);
  HookCtrlBreak();
  DoorCls();
}

void InitDoor() {
  DoorSessionData& s = DoorSession;
  BeginDoorStart();

  std::string problem = GivenDropFileProblem();
  if (!problem.empty()) StartupFailure(problem, "--drop-file " + DoorSession.DropFileGiven);
  if (s.PcbMode == 1 && ReadPcboardDat() != 0)
    StartupFailure("Could Not Read PCBOARD.DAT", s.DropPath + "\\PCBOARD.DAT: not found");
  int16_t dropFileFailed = ReadDropFile();
  HandDoor32Handle();  // a door32 line says best what is missing
  if (dropFileFailed != 0) {
    StartupFailure(s.PcbMode == 1 ? "Could Not Read PCBOARD.SYS" : "Could Not Read DOOR.SYS", DropFileCause());
  }
  SeedAtStartup();
  if (s.ComPort == 0 && !LocalConsolePresent()) {
    PlayLocalLoginOnCom1();
  } else if (s.LocalMode == 0 && !OpenCallerPort()) {
    s.LocalMode = 1;
    StartupFailure("Could Not Initialize Communications Port", PortCause());
  }
  FinishDoorStart();
}

namespace {

// DOOR.SYS or DOOR32.SYS: the one given; else the newer where both lie in
// DropPath; else whichever of them is there.
int16_t ReadTextDropFile() {
  if (!DoorSession.DropFile.empty()) {
    bool door32 = DropFileKindOf(DoorSession.DropFile) == DropFileKind::kDoor32Sys;
    return ReadDropFileOfKind(door32 ? DropFileKind::kDoor32Sys : DropFileKind::kDoorSys);
  }
  if (Door32SysIsChosen()) return ReadDropFileOfKind(DropFileKind::kDoor32Sys);
  if (ReadDropFileOfKind(DropFileKind::kDoorSys) == 0) return 0;
  return ReadDropFileOfKind(DropFileKind::kDoor32Sys);
}

}  // namespace

int16_t ReadDropFile() {
  int16_t failed = DoorSession.PcbMode == 1 ? ReadDropFileOfKind(DropFileKind::kPcboardSys) : ReadTextDropFile();
  if (failed != 0) return 1;
  DoorSession.LocalMode = DoorSession.ComPort == 0 ? 1 : 0;
  return 0;
}
