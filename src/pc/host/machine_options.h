// The machine's wiring as given on the command line: what COM1 and COM2 are
// connected to, with the options that shape each line, and which drive letters
// stand for which host directories. The door itself never sees the command line.
#pragma once

#include <string>
#include <vector>

#include "pc/shapers/line_options.h"
#include "pc/services/machine_settings.h"

namespace pc {

// What one serial port is wired to. A port that is not wired has no UART.
struct PortWiring {
  bool wired = false;
  std::string endpoint;  // a device path, "stdio", "fd:N", "tcp:HOST:PORT" or "door32"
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
  // Settings for the door beyond the wiring (see machine_settings.h), by name.
  MachineSettingTable settings;

  // With a caller on standard input and output there is no local terminal.
  bool UsesStdio() const { return com1.endpoint == "stdio" || com2.endpoint == "stdio"; }
};

enum class OptionsResult { kRun, kHelp, kVersion, kBad };

// Parses the arguments after the program name; message says what is wrong.
OptionsResult ParseMachineOptions(const std::vector<std::string>& args, MachineOptions& options,
                                  std::string& message);

// Parses one LINE: an endpoint followed by comma-separated line options; false
// with a message when it is not one.
bool ParsePortWiring(const std::string& text, PortWiring& wiring, std::string& message);

// Parses one X=DIR: false with a message when the letter is no drive letter or
// DIR is no directory. The directory comes back absolute.
bool ParseDriveMapping(const std::string& text, DriveMapping& mapping, std::string& message);

}  // namespace pc
