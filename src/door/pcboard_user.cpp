// PCBUSER: the caller's 400-byte record of the PCBoard users file.
#include "door/pcboard_user.h"

#include "door/file_access.h"
#include "door/session.h"
#include "pc/services/dosfile.h"

namespace {

constexpr int32_t kRecordLength = 400;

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
  DoorSession.PcbUserRecord = record;
  return 0;
}
