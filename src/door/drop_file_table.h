// The drop files the door reads: for each kind its file name and its reader. A
// new drop file is one reader unit and one entry here.
#pragma once

#include <span>
#include <string_view>

#include "door/drop_call.h"
#include "door/drop_choice.h"

struct DropFileFormat {
  DropFileKind kind;
  std::string_view name;  // as a BBS writes it, in capitals
  // The call the file describes; a failure naming it when there is none.
  DropFileRead (*read)(const DropFileSource& source);
};

std::span<const DropFileFormat> DropFileFormats();

// Reads the drop file of a kind with its reader; a failure for a kind without one.
DropFileRead ReadDropFileOfKind(DropFileKind kind, const DropFileSource& source);
