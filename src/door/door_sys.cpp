// DOOR.SYS read line by line into the call it describes.
#include "door/door_sys.h"

#include <string>

#include "door/file_access.h"
#include "door/drop_choice.h"
#include "door/drop_fields.h"
#include "pc/services/dosfile.h"

namespace {

// Line 5 of DOOR.SYS: "N" keeps the connect speed, "Y" means a locked 19200.
int32_t PortSpeedRule(const std::string& line, int32_t connectSpeed) {
  if (!line.empty() && line[0] == 'N') return connectSpeed;
  if (!line.empty() && line[0] == 'Y') return 19200;
  return Int32Value(line);
}

// A final NUL turned into a blank, then trailing blanks removed.
std::string WithoutFinalNul(std::string text) {
  if (!text.empty() && text.back() == '\0') text.back() = ' ';
  return TrimmedField(text);
}

CallData DoorSysCall(int h) {
  CallData s;
  std::string line1 = pc::DosLineInput(h);
  s.ComPort = Int16Value(line1.size() >= 4 ? line1.substr(3, 1) : "");
  s.ConnectSpeed = Int32Value(pc::DosLineInput(h));
  SkipLines(h, 1);
  s.NodeNumber = Int16Value(pc::DosLineInput(h));
  s.PortSpeed = PortSpeedRule(pc::DosLineInput(h), s.ConnectSpeed);
  SkipLines(h, 4);
  s.FullName = pc::DosLineInput(h);
  SplitName(s);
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
  return s;
}

}  // namespace

DropFileRead ReadDoorSys(const DropFileSource& source) {
  std::string name = DropFileName(source, "DOOR.SYS");
  int handle = OpenIfPresent(name, DropFileShare(source.Known.NodeNumber));
  if (handle < 0) return DropFileRead::Failed("DOOR.SYS", ReadCause::kMissing);
  CallData call = DoorSysCall(handle);
  pc::DosClose(handle);
  FinishFirstName(call, WithoutFinalNul(call.SysopName));
  if (FileMissing(call.MainPath + "\\DUMMYLOK.DAT")) call.NodeNumber = 0;
  return DropFileRead::Read({call, std::nullopt, ""});
}
