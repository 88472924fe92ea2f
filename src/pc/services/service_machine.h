// The PC as its DOS and BIOS services reach it: the board, what the services
// keep for the program between calls (the ANSI console's state, the drive
// table, the error and exit handlers) and what they ask of the host. The
// assembled machine (pc/machine/machine.h) is built on it and passes those
// questions to its host; the one installed is the machine they work on.
#pragma once

#include <string>
#include <vector>

#include "pc/hardware/board.h"
#include "pc/services/ansi_console.h"
#include "pc/services/console_service.h"
#include "pc/services/drives.h"
#include "pc/services/program.h"

namespace pc {

class ServiceMachine : public Board {
 public:
  // The machine the services work on: the installed one, else a headless
  // machine with the host clock and no serial ports.
  static ServiceMachine& Current();

  // Runs the command interpreter on the local console and waits for it.
  virtual void RunShell() = 0;
  // Whether the sysop's screen and keyboard are attached.
  virtual bool LocalConsolePresent() = 0;
  // The program knows its node number: the host may serve the node's console.
  virtual void ServeConsole(int node) = 0;
  // What the console's list of running doors shows about the call.
  virtual void NoteCallFacts(const ConsoleCallFacts& facts) = 0;
  // The console's events since the last call.
  virtual std::vector<ConsoleEvent> TakeConsoleEvents() = 0;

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
