// Reading ZORBELL.CFG into one value; the file is open only while it is read.
#include "door/door_config.h"

#include "door/file_access.h"
#include "door/drop_choice.h"
#include "pc/services/dosfile.h"
#include "text/basic_val.h"

namespace {

// Line 3: the number 1 (rounded) means PCBOARD.SYS, any other DOOR.SYS.
int16_t PcbModeOf(double kind) { return text::RoundHalfAway(kind) == 1.0 ? 1 : 0; }

// The sixth item, which older files lack: "NONE" then.
std::string OptionalItem(int handle) {
  if (pc::DosEof(handle)) return kNoStandingsFile;
  std::string item = pc::DosInputItem(handle);
  return item.empty() ? kNoStandingsFile : item;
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

// The lines of the file open under handle, which is closed also when a line is missing.
DoorConfig ConfigFile(int handle) {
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

}  // namespace

ReadResult<DoorConfig> ReadDoorConfig(std::string_view fileName) {
  int handle = OpenIfPresent(fileName, pc::DosShare::DenyNone);
  if (handle < 0) {
    return ReadResult<DoorConfig>::Failed(std::string(fileName), ReadCause::kMissing,
                                          std::string(fileName) + ": not found or not readable in the door's directory");
  }
  DoorConfig config = ConfigFile(handle);
  TakeGivenDropFile(config);
  return ReadResult<DoorConfig>::Read(config);
}
