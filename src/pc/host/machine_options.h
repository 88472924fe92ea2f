// The machine's wiring as given on the command line: what COM1 and COM2 are
// connected to, with the options that shape each line, and which drive letters
// stand for which host directories. The door itself never sees the command line.
#pragma once

#include <string>
#include <vector>

#include "pc/host/program_words.h"
#include "pc/shapers/line_options.h"
#include "pc/services/machine_settings.h"

namespace pc {

// What one serial port is wired to. A port that is not wired has no UART.
struct PortWiring {
  bool wired = false;
  std::string endpoint;  // a device path, "stdio", "fd:N", "tcp:HOST:PORT" or the handed one
  bool handedOver = false;  // the program's handed endpoint: the line waits for its handle
  LineOptions options;
};

// A drive letter (upper case) and the absolute host directory it stands for.
struct DriveMapping {
  char letter = 'C';
  std::string directory;
};

struct MachineOptions {
  PortWiring com1;
  PortWiring com2;
  std::vector<DriveMapping> drives;
  // Settings for the program beyond the wiring (see machine_settings.h), by name.
  MachineSettingTable settings;

  // With a caller on standard input and output there is no local terminal.
  bool UsesStdio() const { return com1.endpoint == "stdio" || com2.endpoint == "stdio"; }
};

enum class OptionsResult { kRun, kHelp, kVersion, kBad };

// Parses the arguments after the program name, the PC's options and the
// program's own; message says what is wrong.
OptionsResult ParseMachineOptions(const std::vector<std::string>& args, const ProgramOptions& program,
                                  MachineOptions& options, std::string& message);

// Parses one LINE: an endpoint (the program's handed endpoint among them)
// followed by comma-separated line options; false with a message when it is
// not one.
bool ParsePortWiring(const std::string& text, const ProgramOptions& program, PortWiring& wiring,
                     std::string& message);

// Parses one X=DIR: false with a message when the letter is no drive letter or
// DIR is no directory. The directory comes back absolute.
bool ParseDriveMapping(const std::string& text, DriveMapping& mapping, std::string& message);

}  // namespace pc
