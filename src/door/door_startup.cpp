// INITDOOR: the start-up of the door, the choice of drop-file reader, and the
// one place where what the readers return is put into DoorSession.
#include "door/door_startup.h"

#include <optional>
#include <string>

#include "door/file_access.h"
#include "door/call_log.h"
#include "door/console/input.h"
#include "door/console/local.h"
#include "door/console/output.h"
#include "door/door32.h"
#include "door/door_state.h"
#include "door/drop_choice.h"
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

namespace {

// --- start-up

// Every start-up failure after the fixed texts are set: one message between
// line ends on the local screen (LocalMode is 1), and with its cause in the log.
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

// What the log says of a reader's failure: what the reader knew, or where the
// door looked for the drop file.
std::string FailureCause(const ReadFailure& failure) {
  if (!failure.Detail.empty()) return failure.Detail;
  if (failure.Cause == ReadCause::kUnknownKind) return "--drop-file " + DoorSession.DropFileGiven;
  if (failure.File == "DOOR.SYS" || failure.File == "DOOR32.SYS" || failure.File == "PCBOARD.SYS")
    return DropFileCause();
  return failure.File + ": not found or not readable";
}

// What the local screen says of a reader's failure.
std::string FailureText(const ReadFailure& failure) {
  switch (failure.Cause) {
    case ReadCause::kUnknownKind:
      return "Unknown Kind Of Drop File " + failure.File + " (DOOR.SYS, DOOR32.SYS or PCBOARD.SYS)";
    case ReadCause::kWrongVersion:
      return "Wrong Version Of " + failure.File + "!";
    default:
      return "Could Not Read " + failure.File;
  }
}

// The configuration file is read before the fixed texts are set: its message
// has line ends before it only, and stays 5 seconds for the sysop to read.
[[noreturn]] void ConfigFailure(const ReadFailure& failure) {
  std::string what = FailureText(failure);
  NoteStartFailure(what, FailureCause(failure));
  DoorPrint("\r\n\r\n" + what);
  WaitSeconds(5);
  pc::EndProgram(1);
}

// PCBOARD.DAT's facts, or the end of start-up.
CallData PcboardDatOrEnd(const std::string& dropPath) {
  ReadResult<CallData> dat = ReadPcboardDat(dropPath);
  if (!dat) EndOnReadFailure(dat.failure);
  return *dat.value;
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

  std::optional<ReadFailure> given = GivenDropFileProblem({s.DropFileGiven, s.DropFile});
  if (given) EndOnReadFailure(*given);
  DropFileSource source = SessionDropFileSource();
  if (source.PcbMode == 1) source.Known = PcboardDatOrEnd(source.DropPath);
  DropFileRead read = ReadDropFile(source);
  // A door32 line says best what is missing, so it is handed first.
  std::string lineProblem = HandDoor32Handle(read ? read.value->door32 : std::nullopt);
  if (!lineProblem.empty()) StartupFailure(lineProblem, "a port wired to door32 takes its line from the handle DOOR32.SYS gives");
  if (!read) EndOnReadFailure(read.failure);
  TakeDropCall(*read.value);
  SeedAtStartup();
  if (s.ComPort == 0 && !LocalConsolePresent()) {
    PlayLocalLoginOnCom1();
  } else if (s.LocalMode == 0 && !OpenCallerPort()) {
    s.LocalMode = 1;
    StartupFailure("Could Not Initialize Communications Port", PortCause());
  }
  FinishDoorStart();
}

DoorConfig StartFromDoorConfig(std::string_view fileName) {
  DoorSession.LocalMode = 1;
  BindLocalFlag(&DoorSession.LocalMode);
  ReadResult<DoorConfig> read = ReadDoorConfig(fileName);
  if (!read) ConfigFailure(read.failure);
  TakeDoorConfig(*read.value);
  return *read.value;
}

DropFileSource SessionDropFileSource() {
  return DropFileSource{DoorSession.DropPath, DoorSession.DropFile, DoorSession.PcbMode, {}};
}

namespace {

// DOOR.SYS or DOOR32.SYS: the one given; else the newer where both lie in
// DropPath; else whichever of them is there (a failure naming DOOR.SYS when
// neither is).
DropFileRead ReadTextDropFile(const DropFileSource& source) {
  if (!source.DropFile.empty()) {
    bool door32 = DropFileKindOf(source.DropFile) == DropFileKind::kDoor32Sys;
    return ReadDropFileOfKind(door32 ? DropFileKind::kDoor32Sys : DropFileKind::kDoorSys, source);
  }
  TextDropFileChoice choice = ChooseTextDropFile(source.DropPath);
  DropFileRead read = ReadDropFileOfKind(choice.door32 ? DropFileKind::kDoor32Sys : DropFileKind::kDoorSys, source);
  if (read) {
    read.value->note = choice.note;
    return read;
  }
  if (choice.door32) return read;
  DropFileRead door32 = ReadDropFileOfKind(DropFileKind::kDoor32Sys, source);
  return door32 ? door32 : read;
}

}  // namespace

DropFileRead ReadDropFile(const DropFileSource& source) {
  if (source.PcbMode == 1) return ReadDropFileOfKind(DropFileKind::kPcboardSys, source);
  return ReadTextDropFile(source);
}

// Every field the call carries (FullName and the names, the port and speeds,
// the node, the minutes, ...) is stored here and nowhere else.
void TakeCall(const CallData& call) {
  static_cast<CallData&>(DoorSession) = call;
  DoorSession.LocalMode = call.ComPort == 0 ? 1 : 0;
}

void TakeDropCall(const DropCall& read) {
  TakeCall(read.call);
  DoorSession.DropFileNote = read.note;
}

void TakeDoorConfig(const DoorConfig& config) {
  DoorSessionData& s = DoorSession;
  s.DropPath = config.DropPath;
  s.BbsName = config.BbsName;
  s.PcbMode = config.PcbMode;
  s.DropFileGiven = config.Given.HostPath;
  s.DropFile = config.Given.DosName;
}

void EndOnReadFailure(const ReadFailure& failure) {
  std::string what = FailureText(failure);
  if (failure.Cause != ReadCause::kWrongVersion) StartupFailure(what, FailureCause(failure));
  // A wrong version is told between single line ends.
  NoteStartFailure(what, FailureCause(failure));
  DoorPrint(DoorSession.CrLf + what + DoorSession.CrLf);
  pc::EndProgram(1);
}
