// The PC as its DOS and BIOS services reach it: the board, and what the
// services keep for the program between calls (the ANSI console's state, the
// drive table, the error and exit handlers). The assembled machine
// (pc/machine/machine.h) is built on it.
#pragma once

#include <string>

#include "pc/hardware/board.h"
#include "pc/services/ansi_console.h"
#include "pc/services/drives.h"
#include "pc/services/program.h"

namespace pc {

class ServiceMachine : public Board {
 public:
  AnsiConsole console;
  ErrorHandler errorHandler = nullptr;
  std::string errorDetail;  // what the error being handled was about
  ExitHandler exitHandler = nullptr;
  DriveTable drives;  // the drive letters mapped onto host directories

 protected:
  using Board::Board;
  ~ServiceMachine() = default;
};

}  // namespace pc
