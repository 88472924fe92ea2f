// What the rest of the PC needs to know about the program's open files.
#pragma once

namespace pc {

// True while a file is open for writing: the program is then in the middle of
// writing it and must not be stopped from outside.
bool DosWritingFile();

}  // namespace pc
