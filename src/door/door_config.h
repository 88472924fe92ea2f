// ZORBELL.CFG as one value: the drop-file directory, the board's name, the kind
// of drop file, and where the standings are written at the end of a call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/standings_files.h"

// The whole of ZORBELL.CFG, after the machine's drop-file setting has taken the
// place of lines 1 and 3 where one is given.
struct DoorConfig {
  std::string DropPath;  // line 1
  std::string BbsName;   // line 2
  int16_t PcbMode = 0;   // line 3: 1 for PCBOARD.SYS, 0 for DOOR.SYS or DOOR32.SYS
  StandingsPaths Standings;
};

// Reads the whole configuration file and closes it, takes the given drop file
// in place of lines 1 and 3, and hands the start-up fields to DoorSession. A
// missing file ends the program with "Could Not Read" and its name.
DoorConfig ReadDoorConfig(std::string_view fileName);

// The configuration file's lines as they stand, and nothing else done: for the
// sysop's tools. A missing or short file is a run-time error.
DoorConfig ReadConfigFile(std::string_view fileName);
