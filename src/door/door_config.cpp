// Reading ZORBELL.CFG into one value; the file is open only while it is read.
#include "door/door_config.h"

#include <cmath>

#include "door/file_access.h"
#include "door/call_log.h"
#include "door/console/local.h"
#include "door/console/output.h"
#include "door/drop_choice.h"
#include "door/session.h"
#include "door/wait_seconds.h"
#include "pc/services/dosfile.h"
#include "pc/services/program.h"

namespace {

[[noreturn]] void ConfigMissing(std::string_view fileName) {
  NoteStartFailure("Could Not Read " + std::string(fileName),
                   std::string(fileName) + ": not found or not readable in the door's directory");
  DoorPrint("\r\n\r\nCould Not Read " + std::string(fileName));
  WaitSeconds(5);
  pc::EndProgram(1);
}

// Line 3: the number 1 (rounded) means PCBOARD.SYS, any other DOOR.SYS.
int16_t PcbModeOf(double kind) { return std::round(kind) == 1.0 ? 1 : 0; }

// The sixth item, which older files lack: "NONE" then.
std::string OptionalItem(int handle) {
  if (pc::DosEof(handle)) return "NONE";
  std::string item = pc::DosInputItem(handle);
  return item.empty() ? "NONE" : item;
}

DoorConfig ConfigLines(int handle) {
  DoorConfig config;
  config.DropPath = pc::DosLineInput(handle);
  config.BbsName = pc::DosLineInput(handle);
  config.PcbMode = PcbModeOf(pc::DosInputNumber(handle));
  config.Standings.PlainBulletin = pc::DosInputItem(handle);
  config.Standings.AnsiBulletin = pc::DosInputItem(handle);
  config.Standings.StandingsPage = OptionalItem(handle);
  return config;
}

}  // namespace

// The file's lines, the file closed also when a line is missing.
DoorConfig ReadConfigFile(std::string_view fileName) {
  int handle = pc::DosOpen(fileName, pc::DosAccess::Read, pc::DosShare::DenyNone);
  DoorConfig config;
  try {
    config = ConfigLines(handle);
  } catch (...) {
    pc::DosClose(handle);
    throw;
  }
  pc::DosClose(handle);
  return config;
}

DoorConfig ReadDoorConfig(std::string_view fileName) {
  DoorSession.LocalMode = 1;
  BindLocalFlag(&DoorSession.LocalMode);
  if (FileMissing(fileName)) ConfigMissing(fileName);
  DoorConfig config = ReadConfigFile(fileName);
  TakeGivenDropFile(config);
  DoorSession.DropPath = config.DropPath;
  DoorSession.BbsName = config.BbsName;
  DoorSession.PcbMode = config.PcbMode;
  return config;
}
