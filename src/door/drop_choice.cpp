// The choice of drop file: the sysop's own, or the newer of the two a BBS left.
#include "door/drop_choice.h"

#include <cstdint>

#include "door/file_access.h"
#include "door/drop_file_table.h"
#include "pc/services/dos_names.h"
#include "pc/services/dosfile.h"
#include "pc/services/machine_settings.h"

namespace {

std::string Upper(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  return text;
}

// What follows the last slash or backslash.
std::string BaseName(const std::string& name) {
  size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// Everything before the last backslash of a DOS name.
std::string DosDirectory(const std::string& dosName) {
  size_t cut = dosName.find_last_of('\\');
  return cut == std::string::npos ? "" : dosName.substr(0, cut);
}

// When the file was last written, as one number that grows with the time.
uint32_t WrittenAt(const std::string& name) {
  int handle = pc::DosOpen(name, pc::DosAccess::Read, pc::DosShare::DenyNone);
  uint16_t date = 0;
  uint16_t time = 0;
  pc::DosGetFileDateTime(handle, date, time);
  pc::DosClose(handle);
  return static_cast<uint32_t>(date) << 16 | time;
}

}  // namespace

DropFileKind DropFileKindOf(const std::string& name) {
  std::string base = Upper(BaseName(name));
  for (const DropFileFormat& format : DropFileFormats()) {
    if (base == format.name) return format.kind;
  }
  return DropFileKind::kUnknown;
}

void TakeGivenDropFile(DoorConfig& config) {
  GivenDropFile& given = config.Given;
  given.HostPath = pc::MachineSetting("drop-file");
  if (given.HostPath.empty()) return;
  given.DosName = pc::DosNameForHostPath(given.HostPath);
  DropFileKind kind = DropFileKindOf(given.HostPath);
  if (kind == DropFileKind::kUnknown || given.DosName.empty()) return;
  config.DropPath = DosDirectory(given.DosName);
  config.PcbMode = kind == DropFileKind::kPcboardSys ? 1 : 0;
}

std::optional<ReadFailure> GivenDropFileProblem(const GivenDropFile& given) {
  if (given.HostPath.empty()) return std::nullopt;
  if (DropFileKindOf(given.HostPath) == DropFileKind::kUnknown) {
    return ReadFailure{given.HostPath, ReadCause::kUnknownKind, ""};
  }
  if (given.DosName.empty() || FileMissing(given.DosName)) return ReadFailure{given.HostPath, ReadCause::kMissing, ""};
  return std::nullopt;
}

std::string DropFileName(const DropFileSource& source, const std::string& usualName) {
  if (!source.DropFile.empty()) return source.DropFile;
  return source.DropPath + "\\" + usualName;
}

TextDropFileChoice ChooseTextDropFile(const std::string& dropPath) {
  std::string doorSys = dropPath + "\\DOOR.SYS";
  std::string door32Sys = dropPath + "\\DOOR32.SYS";
  if (FileMissing(doorSys) || FileMissing(door32Sys)) return {};
  uint32_t doorSysTime = WrittenAt(doorSys);
  uint32_t door32SysTime = WrittenAt(door32Sys);
  if (doorSysTime > door32SysTime) return {false, "Read DOOR.SYS (newer)"};
  return {true, door32SysTime > doorSysTime ? "Read DOOR32.SYS (newer)" : "Read DOOR32.SYS (tie)"};
}
