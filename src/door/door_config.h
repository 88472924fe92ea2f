// ZORBELL.CFG as one value: the drop-file directory, the board's name, the kind
// of drop file, and where the standings are written at the end of a call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/read_result.h"
#include "records/standings_files.h"

// The drop file the sysop named with the machine's "drop-file" setting: the host
// path as given and its DOS name (empty when no drive holds it); both empty when
// none was named.
struct GivenDropFile {
  std::string HostPath;
  std::string DosName;
};

// The whole of ZORBELL.CFG, after the machine's drop-file setting has taken the
// place of lines 1 and 3 where one is given.
struct DoorConfig {
  std::string DropPath;  // line 1
  std::string BbsName;   // line 2
  int16_t PcbMode = 0;   // line 3: 1 for PCBOARD.SYS, 0 for DOOR.SYS or DOOR32.SYS
  StandingsPaths Standings;
  GivenDropFile Given;
};

// Reads the whole configuration file and closes it, and takes the given drop
// file in place of lines 1 and 3; a failure naming the file when it cannot be
// opened. A file that ends too soon is a run-time error (input past the end).
ReadResult<DoorConfig> ReadDoorConfig(std::string_view fileName);
