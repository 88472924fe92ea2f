// INITDOOR: the start-up of the door, and the drop-file readers that fill
// DoorSession.
#include "door/initdoor.h"

#include <cmath>
#include <string>

#include "door/access.h"
#include "door/call_log.h"
#include "door/console/input.h"
#include "door/console/local.h"
#include "door/console/output.h"
#include "door/door32.h"
#include "door/door_state.h"
#include "door/drop_choice.h"
#include "door/drop_fields.h"
#include "door/gettime.h"
#include "door/pcbsys.h"
#include "door/pcbuser.h"
#include "door/serial/serial.h"
#include "door/session.h"
#include "door/status.h"
#include "door/wait.h"
#include "game/random.h"
#include "pc/console_service.h"
#include "pc/dosfile.h"
#include "pc/program.h"

namespace {

// --- conversions of drop-file fields

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The number a text begins with, blanks before it skipped; 0 when it does not
// begin with a number. Sign, decimals and an exponent are taken as BASIC's VAL
// takes them; the decimal point is always ".".
double TextValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  double sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  while (i < text.size() && IsDigit(text[i])) value = value * 10 + (text[i++] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && IsDigit(text[i]); ++i, scale /= 10) value += (text[i] - '0') * scale;
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    int expSign = 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      if (text[j] == '-') expSign = -1;
      ++j;
    }
    int exponent = 0;
    bool any = false;
    for (; j < text.size() && IsDigit(text[j]); ++j) {
      any = true;
      if (exponent < 400) exponent = exponent * 10 + (text[j] - '0');
    }
    // Zero stays zero whatever the exponent (0 times an overflowed power is no number).
    if (any && value != 0) value *= std::pow(10.0, expSign * exponent);
  }
  return sign * value;
}

// A number rounded to the nearest integer and held within the field's range.
int32_t Clamped(double value, double lo, double hi) {
  double rounded = std::round(value);
  if (!(rounded >= lo)) return static_cast<int32_t>(lo);  // also NaN
  if (rounded > hi) return static_cast<int32_t>(hi);
  return static_cast<int32_t>(rounded);
}

}  // namespace

int16_t Int16Value(std::string_view text) {
  return static_cast<int16_t>(Clamped(TextValue(text), -32768.0, 32767.0));
}

int32_t Int32Value(std::string_view text) {
  return Clamped(TextValue(text), -2147483648.0, 2147483647.0);
}

namespace {

std::string Trimmed(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// A 16-bit little-endian two's complement number at an offset of a record.
int16_t BinaryInt(const std::string& record, size_t offset) {
  auto lo = static_cast<uint8_t>(record[offset]);
  auto hi = static_cast<uint8_t>(record[offset + 1]);
  return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

uint8_t ByteAt(const std::string& record, size_t offset) {
  return static_cast<uint8_t>(record[offset]);
}

// YYMMDD becomes MM/DD/YY.
std::string PcbDate(const std::string& record, size_t offset) {
  std::string date = record.substr(offset, 6);
  return date.substr(2, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 2);
}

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

namespace {

// --- the readers

void SkipLines(int handle, int count) {
  for (int i = 0; i < count; ++i) pc::DosLineInput(handle);
}

void TakePcbSysFields() {
  DoorSessionData& s = DoorSession;
  const std::string& rec = s.PcbSysRecord;
  s.ComPort = Int16Value(rec.substr(125, 1));
  s.PortSpeed = Int32Value(rec.substr(13, 5));
  std::string connect = rec.substr(18, 5);
  if (connect == "Local") {
    s.ConnectSpeed = 2400;
    s.ComPort = 0;
  } else {
    s.ConnectSpeed = Int32Value(connect);
  }
  s.UserRecord = BinaryInt(rec, 23);
  s.Password = Trimmed(rec.substr(40, 12));
  s.FullName = Trimmed(rec.substr(84, 25));
  s.MinutesAllowed = BinaryInt(rec, 109);
  s.AnsiMode = rec[11] == 'Y' ? 1 : 0;
}

void TakePcbUserFields() {
  DoorSessionData& s = DoorSession;
  const std::string& rec = s.PcbUserRecord;
  s.City = Trimmed(rec.substr(25, 24));
  s.BusinessPhone = Trimmed(rec.substr(61, 13));
  s.HomePhone = Trimmed(rec.substr(74, 13));
  s.LastDateOn = PcbDate(rec, 87);
  s.SecurityLevel = ByteAt(rec, 107);
  s.TimesOn = BinaryInt(rec, 108);
  s.PageLength = ByteAt(rec, 110);
  s.Uploads = BinaryInt(rec, 111);
  s.Downloads = BinaryInt(rec, 113);
  s.ExpireDate = PcbDate(rec, 185);
}

int16_t ReadPcboardFiles() {
  if (ReadPcbSys() != 0) return 1;
  TakePcbSysFields();
  SplitName();
  FinishFirstName(DoorSession.SysopName);
  if (ReadPcbUser() == 0) TakePcbUserFields();
  return 0;
}

// Line 5 of DOOR.SYS: "N" keeps the connect speed, "Y" means a locked 19200.
int32_t PortSpeedRule(const std::string& line) {
  if (!line.empty() && line[0] == 'N') return DoorSession.ConnectSpeed;
  if (!line.empty() && line[0] == 'Y') return 19200;
  return Int32Value(line);
}

// A final NUL turned into a blank, then trailing blanks removed.
std::string WithoutFinalNul(std::string text) {
  if (!text.empty() && text.back() == '\0') text.back() = ' ';
  return Trimmed(text);
}

void ReadDoorSysLines(int h) {
  DoorSessionData& s = DoorSession;
  std::string line1 = pc::DosLineInput(h);
  s.ComPort = Int16Value(line1.size() >= 4 ? line1.substr(3, 1) : "");
  s.ConnectSpeed = Int32Value(pc::DosLineInput(h));
  SkipLines(h, 1);
  s.NodeNumber = Int16Value(pc::DosLineInput(h));
  s.PortSpeed = PortSpeedRule(pc::DosLineInput(h));
  SkipLines(h, 4);
  s.FullName = pc::DosLineInput(h);
  SplitName();
  s.City = pc::DosLineInput(h);
  s.HomePhone = pc::DosLineInput(h);
  s.BusinessPhone = pc::DosLineInput(h);
  s.Password = WithoutFinalNul(pc::DosLineInput(h));
  s.SecurityLevel = Int16Value(pc::DosLineInput(h));
  s.TimesOn = Int32Value(pc::DosLineInput(h));
  s.LastDateOn = pc::DosLineInput(h);
  SkipLines(h, 1);
  s.MinutesAllowed = Int16Value(pc::DosLineInput(h));
  s.AnsiMode = pc::DosLineInput(h) == "GR" ? 1 : 0;
  s.PageLength = Int16Value(pc::DosLineInput(h));
  SkipLines(h, 3);
  s.ExpireDate = pc::DosLineInput(h);
  SkipLines(h, 2);
  s.Uploads = Int32Value(pc::DosLineInput(h));
  s.Downloads = Int32Value(pc::DosLineInput(h));
  SkipLines(h, 3);
  s.MainPath = pc::DosLineInput(h);
  SkipLines(h, 1);
  s.SysopName = pc::DosLineInput(h);
}

int16_t ReadDoorSys() {
  std::string name = DropFileName("DOOR.SYS");
  if (FileMissing(name)) return 1;
  int handle = pc::DosOpen(name, pc::DosAccess::Read, DropFileShare());
  ReadDoorSysLines(handle);
  pc::DosClose(handle);
  FinishFirstName(WithoutFinalNul(DoorSession.SysopName));
  if (FileMissing(DoorSession.MainPath + "\\DUMMYLOK.DAT")) DoorSession.NodeNumber = 0;
  return 0;
}

// DOOR.SYS or DOOR32.SYS: the one given; else the newer where both lie in
// DropPath; else whichever of them is there.
int16_t ReadTextDropFile() {
  if (!DoorSession.DropFile.empty()) {
    return DropFileKindOf(DoorSession.DropFile) == DropFileKind::kDoor32Sys ? ReadDoor32Sys() : ReadDoorSys();
  }
  if (Door32SysIsChosen()) return ReadDoor32Sys();
  if (ReadDoorSys() == 0) return 0;
  return ReadDoor32Sys();
}

// --- start-up

[[noreturn]] void StartupFailure(const std::string& what) {
  NoteCallEnd("start-up failure: " + what);
  const std::string& crLf = DoorSession.CrLf;
  DoorPrint(crLf + crLf + what + crLf);
  pc::EndProgram(1);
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
  StartupFailure("No Local Console And No Communications Port");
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
  if (!problem.empty()) StartupFailure(problem);
  if (s.PcbMode == 1 && ReadPcboardDat() != 0) StartupFailure("Could Not Read PCBOARD.DAT");
  int16_t dropFileFailed = ReadDropFile();
  HandDoor32Handle();  // a door32 line says best what is missing
  if (dropFileFailed != 0) {
    StartupFailure(s.PcbMode == 1 ? "Could Not Read PCBOARD.SYS" : "Could Not Read DOOR.SYS");
  }
  SeedRandomAtStartup();
  if (s.ComPort == 0 && !LocalConsolePresent()) {
    PlayLocalLoginOnCom1();
  } else if (s.LocalMode == 0 && !OpenCallerPort()) {
    s.LocalMode = 1;
    StartupFailure("Could Not Initialize Communications Port");
  }
  FinishDoorStart();
}

int16_t ReadPcboardDat() {
  std::string name = DoorSession.DropPath + "\\PCBOARD.DAT";
  if (FileMissing(name)) return 1;
  int handle = pc::DosOpen(name, pc::DosAccess::Read, DropFileShare());
  std::string version = pc::DosLineInput(handle);
  if (version.find("14") == std::string::npos) {
    pc::DosClose(handle);
    const std::string& crLf = DoorSession.CrLf;
    NoteCallEnd("start-up failure: Wrong Version Of PCBOARD.DAT!");
    DoorPrint(crLf + "Wrong Version Of PCBOARD.DAT!" + crLf);
    pc::EndProgram(1);
  }
  DoorSession.SysopName = pc::DosLineInput(handle);
  SkipLines(handle, 26);
  DoorSession.MainPath = pc::DosLineInput(handle);
  SkipLines(handle, 60);
  if (pc::DosLineInput(handle) == "0") {
    DoorSession.NodeNumber = 0;
  } else {
    DoorSession.NodeNumber = Int16Value(pc::DosLineInput(handle));
  }
  pc::DosClose(handle);
  return 0;
}

int16_t ReadDropFile() {
  int16_t failed = DoorSession.PcbMode == 1 ? ReadPcboardFiles() : ReadTextDropFile();
  if (failed != 0) return 1;
  DoorSession.LocalMode = DoorSession.ComPort == 0 ? 1 : 0;
  return 0;
}
