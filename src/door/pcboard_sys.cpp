// PCBSYS: the PCBOARD.SYS record of the current caller and line, 128 bytes.
#include "door/pcboard_sys.h"

#include "door/file_access.h"
#include "door/drop_choice.h"
#include "door/session.h"
#include "pc/services/dosfile.h"
#include "pc/services/program.h"

namespace {

constexpr int kRecordLength = 128;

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
  DoorSession.PcbSysRecord = record;
  return 0;
}
