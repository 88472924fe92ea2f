// PCBUSER: the caller's 400-byte record of the PCBoard users file, read into
// DoorSession.
#include "door/pcboard_user.h"

#include "door/file_access.h"
#include "door/drop_fields.h"
#include "door/session.h"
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

// The record's fields, into DoorSession.
void TakePcbUserFields(const std::string& rec) {
  DoorSessionData& s = DoorSession;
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
int16_t ReadPcbUser() {
  const std::string& name = DoorSession.MainPath;
  if (FileMissing(name)) return 1;
  if (DoorSession.UserRecord < 1) return 1;
  pc::DosShare share = DoorSession.NodeNumber != 0 ? pc::DosShare::DenyNone
                                                   : pc::DosShare::Compatibility;
  int handle = pc::DosOpen(name, pc::DosAccess::Read, share);
  int64_t offset = (static_cast<int64_t>(DoorSession.UserRecord) - 1) * kRecordLength;
  if (offset + kRecordLength > pc::DosFileLength(handle)) {
    pc::DosClose(handle);
    return 1;
  }
  pc::DosSeek(handle, static_cast<int32_t>(offset), pc::DosWhence::Start);
  std::string record(kRecordLength, '\0');
  int got = pc::DosRead(handle, record.data(), kRecordLength);
  pc::DosClose(handle);
  if (got < kRecordLength) return 1;
  TakePcbUserFields(record);
  return 0;
}
