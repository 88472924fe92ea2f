// What the drop-file readers take and hand back: where the drop files lie, and
// the call a drop file describes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "door/call_data.h"
#include "door/read_result.h"

// Where a reader finds its drop file, and what is known of the call before it
// is read (for PCBoard, what PCBOARD.DAT told: the sysop, the users file and the
// node; nothing otherwise).
struct DropFileSource {
  std::string DropPath;  // the directory of the usual names
  std::string DropFile;  // the DOS name of the file the sysop named; empty for none
  int16_t PcbMode = 0;
  CallData Known;
};

// The line DOOR32.SYS describes, for a port wired to "door32".
struct Door32Line {
  int16_t commType = 0;
  int32_t handle = -1;
};

// A drop file read: the call, the DOOR32.SYS line when that file was the one
// read, and the status line's note when the door chose between two files.
struct DropCall {
  CallData call;
  std::optional<Door32Line> door32;
  std::string note;
};

using DropFileRead = ReadResult<DropCall>;
