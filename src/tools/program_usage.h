// What `zorbella --help` and `zorbella --version` print: the program's own
// words about its options, drop files and configuration; and the words and
// options the program hands the PC, which names no program of its own.
#pragma once

#include <string>

#include "pc/host/program_words.h"

namespace tools {

// The usage text, ending in a line feed.
std::string UsageText();

// "zorbella" and its version, ending in a line feed.
std::string VersionText();

// How the program names itself in the host's messages: "zorbella", the title
// "ZORBELLA", the command "zorbella attach".
const pc::ProgramWords& ProgramWords();

// The door's own options on the machine's command line: --drop-file PATH (the
// machine's "drop-file" setting), and the endpoint "door32", whose handle the
// door hands over from line 2 of DOOR32.SYS.
const pc::ProgramOptions& DoorOptions();

}  // namespace tools
