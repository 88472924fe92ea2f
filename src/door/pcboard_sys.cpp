// PCBSYS: the PCBOARD.SYS record of the current caller and line (128 bytes), and
// PCBOARD.DAT.
#include "door/pcboard_sys.h"

#include "door/file_access.h"
#include "door/call_log.h"
#include "door/console/output.h"
#include "door/drop_choice.h"
#include "door/drop_fields.h"
#include "door/pcboard_user.h"
#include "door/session.h"
#include "pc/services/dosfile.h"
#include "pc/services/program.h"

namespace {

constexpr int kRecordLength = 128;

// The record's fields, into DoorSession.
void TakePcbSysFields(const std::string& rec) {
  DoorSessionData& s = DoorSession;
  s.ComPort = Int16Value(rec.substr(125, 1));
  s.PortSpeed = Int32Value(rec.substr(13, 5));
  std::string connect = rec.substr(18, 5);
  if (connect == "Local") {
    s.ConnectSpeed = 2400;
    s.ComPort = 0;
  } else {
    s.ConnectSpeed = Int32Value(connect);
  }
  s.UserRecord = BinaryInt16(rec, 23);
  s.Password = TrimmedField(rec.substr(40, 12));
  s.FullName = TrimmedField(rec.substr(84, 25));
  s.MinutesAllowed = BinaryInt16(rec, 109);
  s.AnsiMode = rec[11] == 'Y' ? 1 : 0;
}

}  // namespace

// A file shorter than its one record is reported as input past the end of the
// file, like a text drop file that ends too soon.
int16_t ReadPcbSys() {
  std::string name = DropFileName("PCBOARD.SYS");
  if (FileMissing(name)) return 1;
  pc::DosShare share = DoorSession.NodeNumber != 0 ? pc::DosShare::DenyNone
                                                   : pc::DosShare::Compatibility;
  int handle = pc::DosOpen(name, pc::DosAccess::Read, share);
  std::string record(kRecordLength, '\0');
  int got = pc::DosRead(handle, record.data(), kRecordLength);
  pc::DosClose(handle);
  if (got < kRecordLength) pc::RaiseError(pc::kErrInputPastEnd);
  TakePcbSysFields(record);
  return 0;
}

int16_t ReadPcboardSys() {
  if (ReadPcbSys() != 0) return 1;
  SplitName();
  FinishFirstName(DoorSession.SysopName);
  ReadPcbUser();
  return 0;
}

int16_t ReadPcboardDat() {
  std::string name = DoorSession.DropPath + "\\PCBOARD.DAT";
  if (FileMissing(name)) return 1;
  int handle = pc::DosOpen(name, pc::DosAccess::Read, DropFileShare());
  std::string version = pc::DosLineInput(handle);
  if (version.find("14") == std::string::npos) {
    pc::DosClose(handle);
    const std::string& crLf = DoorSession.CrLf;
    NoteStartFailure("Wrong Version Of PCBOARD.DAT!", name + ": its first line names no version 14");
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

