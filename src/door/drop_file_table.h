// The drop files the door reads: for each kind its file name and its reader. A
// new drop file is one reader unit and one entry here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "door/drop_choice.h"

struct DropFileFormat {
  DropFileKind kind;
  std::string_view name;  // as a BBS writes it, in capitals
  // Fills DoorSession from the file; 0 on success, 1 when there is none.
  int16_t (*read)();
};

std::span<const DropFileFormat> DropFileFormats();

// Reads the drop file of a kind with its reader; 1 for a kind without one.
int16_t ReadDropFileOfKind(DropFileKind kind);
