// The table of drop files and their readers.
#include "door/drop_file_table.h"

#include "door/door32.h"
#include "door/door_sys.h"
#include "door/pcboard_sys.h"

namespace {

constexpr DropFileFormat kDropFileFormats[] = {
    {DropFileKind::kDoorSys, "DOOR.SYS", ReadDoorSys},
    {DropFileKind::kDoor32Sys, "DOOR32.SYS", ReadDoor32Sys},
    {DropFileKind::kPcboardSys, "PCBOARD.SYS", ReadPcboardSys},
};

}  // namespace

std::span<const DropFileFormat> DropFileFormats() { return kDropFileFormats; }

DropFileRead ReadDropFileOfKind(DropFileKind kind, const DropFileSource& source) {
  for (const DropFileFormat& format : kDropFileFormats) {
    if (format.kind == kind) return format.read(source);
  }
  return DropFileRead::Failed("", ReadCause::kUnknownKind);
}
