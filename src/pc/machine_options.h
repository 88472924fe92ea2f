// The machine's wiring as given on the command line: what COM1 and COM2 are
// connected to. The door itself never sees the command line.
#pragma once

#include <string>
#include <vector>

namespace pc {

struct MachineOptions {
  std::string com1 = "/dev/ttyS0";
  std::string com2 = "/dev/ttyS1";

  // With a caller on standard input and output there is no local terminal.
  bool UsesStdio() const { return com1 == "stdio" || com2 == "stdio"; }
};

enum class OptionsResult { kRun, kHelp, kVersion, kBad };

// Parses the arguments after the program name; message says what is wrong.
OptionsResult ParseMachineOptions(const std::vector<std::string>& args, MachineOptions& options,
                                  std::string& message);

// The usage text, ending in a line feed.
std::string UsageText();

// "zorbella" and its version, ending in a line feed.
std::string VersionText();

}  // namespace pc
