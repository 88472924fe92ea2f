// PCBSYS: the PCBOARD.SYS record of the current caller and line (128 bytes), and
// PCBOARD.DAT.
#include "door/pcboard_sys.h"

#include "door/drop_choice.h"
#include "door/drop_fields.h"
#include "door/file_access.h"
#include "door/pcboard_user.h"
#include "pc/services/dosfile.h"
#include "pc/services/program.h"

namespace {

constexpr int kRecordLength = 128;

// The record's fields, into the call.
void TakePcbSysFields(const std::string& rec, CallData& s) {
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

// Lines 2 to 91 of PCBOARD.DAT, after its version line.
CallData PcboardDatLines(int handle) {
  CallData known;
  known.SysopName = pc::DosLineInput(handle);
  SkipLines(handle, 26);
  known.MainPath = pc::DosLineInput(handle);
  SkipLines(handle, 60);
  if (pc::DosLineInput(handle) == "0") {
    known.NodeNumber = 0;
  } else {
    known.NodeNumber = Int16Value(pc::DosLineInput(handle));
  }
  return known;
}

}  // namespace

// A file shorter than its one record is reported as input past the end of the
// file, like a text drop file that ends too soon.
ReadResult<CallData> ReadPcbSys(const DropFileSource& source) {
  std::string name = DropFileName(source, "PCBOARD.SYS");
  int handle = OpenIfPresent(name, DropFileShare(source.Known.NodeNumber));
  if (handle < 0) return ReadResult<CallData>::Failed("PCBOARD.SYS", ReadCause::kMissing);
  std::string record(kRecordLength, '\0');
  int got = pc::DosRead(handle, record.data(), kRecordLength);
  pc::DosClose(handle);
  if (got < kRecordLength) pc::RaiseError(pc::kErrInputPastEnd);
  CallData call = source.Known;
  TakePcbSysFields(record, call);
  return ReadResult<CallData>::Read(call);
}

DropFileRead ReadPcboardSys(const DropFileSource& source) {
  ReadResult<CallData> sys = ReadPcbSys(source);
  if (!sys) return DropFileRead::Failed(sys.failure);
  CallData call = *sys.value;
  SplitName(call);
  FinishFirstName(call, call.SysopName);
  ReadResult<CallData> user = ReadPcbUser(call);
  return DropFileRead::Read({user ? *user.value : call, std::nullopt, ""});
}

ReadResult<CallData> ReadPcboardDat(const std::string& dropPath) {
  std::string name = dropPath + "\\PCBOARD.DAT";
  int handle = OpenIfPresent(name, DropFileShare(0));
  if (handle < 0) return ReadResult<CallData>::Failed("PCBOARD.DAT", ReadCause::kMissing, name + ": not found");
  std::string version = pc::DosLineInput(handle);
  if (version.find("14") == std::string::npos) {
    pc::DosClose(handle);
    return ReadResult<CallData>::Failed("PCBOARD.DAT", ReadCause::kWrongVersion,
                                        name + ": its first line names no version 14");
  }
  CallData known = PcboardDatLines(handle);
  pc::DosClose(handle);
  return ReadResult<CallData>::Read(known);
}
