// PCBUSER: the caller's 400-byte record of the PCBoard users file, read into
// the call.
#include "door/pcboard_user.h"

#include "door/file_access.h"
#include "door/drop_fields.h"
#include "pc/services/dosfile.h"

namespace {

constexpr int32_t kRecordLength = 400;

uint8_t ByteAt(const std::string& record, size_t offset) {
  return static_cast<uint8_t>(record[offset]);
}

// YYMMDD becomes MM/DD/YY.
std::string PcbDate(const std::string& record, size_t offset) {
  std::string date = record.substr(offset, 6);
  return date.substr(2, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 2);
}

// The record's fields, into the call.
void TakePcbUserFields(const std::string& rec, CallData& s) {
  s.City = TrimmedField(rec.substr(25, 24));
  s.BusinessPhone = TrimmedField(rec.substr(61, 13));
  s.HomePhone = TrimmedField(rec.substr(74, 13));
  s.LastDateOn = PcbDate(rec, 87);
  s.SecurityLevel = ByteAt(rec, 107);
  s.TimesOn = BinaryInt16(rec, 108);
  s.PageLength = ByteAt(rec, 110);
  s.Uploads = BinaryInt16(rec, 111);
  s.Downloads = BinaryInt16(rec, 113);
  s.ExpireDate = PcbDate(rec, 185);
}

}  // namespace

// A record number below 1, or one the file is too short to hold whole, is treated
// like a missing users file: the caller's details stay empty rather than coming
// from someone else's record. The file is only ever read.
ReadResult<CallData> ReadPcbUser(const CallData& call) {
  const std::string& name = call.MainPath;
  if (FileMissing(name)) return ReadResult<CallData>::Failed(name, ReadCause::kMissing);
  ReadResult<CallData> outside =
      ReadResult<CallData>::Failed(name, ReadCause::kUnreadable, "no record " + std::to_string(call.UserRecord));
  if (call.UserRecord < 1) return outside;
  int handle = pc::DosOpen(name, pc::DosAccess::Read, DropFileShare(call.NodeNumber));
  int64_t offset = (static_cast<int64_t>(call.UserRecord) - 1) * kRecordLength;
  if (offset + kRecordLength > pc::DosFileLength(handle)) {
    pc::DosClose(handle);
    return outside;
  }
  pc::DosSeek(handle, static_cast<int32_t>(offset), pc::DosWhence::Start);
  std::string record(kRecordLength, '\0');
  int got = pc::DosRead(handle, record.data(), kRecordLength);
  pc::DosClose(handle);
  if (got < kRecordLength) return outside;
  CallData read = call;
  TakePcbUserFields(record, read);
  return ReadResult<CallData>::Read(read);
}
