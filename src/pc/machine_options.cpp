// Command-line options of the machine.
#include "pc/machine_options.h"

namespace pc {

OptionsResult ParseMachineOptions(const std::vector<std::string>& args, MachineOptions& options,
                                  std::string& message) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help") return OptionsResult::kHelp;
    if (arg == "--version") return OptionsResult::kVersion;
    if (arg != "--com1" && arg != "--com2") {
      message = "unknown option \"" + arg + "\"";
      return OptionsResult::kBad;
    }
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      message = arg + " needs a LINE";
      return OptionsResult::kBad;
    }
    (arg == "--com1" ? options.com1 : options.com2) = args[++i];
  }
  return OptionsResult::kRun;
}

std::string UsageText() {
  return "Usage: zorbella [--com1 LINE] [--com2 LINE]\n"
         "       zorbella --help | --version\n"
         "\n"
         "Runs the ZORBELLA door on its PC. LINE is what a serial port is wired to:\n"
         "  a device path   a serial port or terminal (/dev/ttyS0, /dev/ttyUSB0, /dev/pts/3)\n"
         "  stdio           the caller on standard input and output (no local screen)\n"
         "  fd:N            an inherited descriptor, such as a socket from the BBS\n"
         "COM1 is /dev/ttyS0 and COM2 is /dev/ttyS1 unless given. A port whose line\n"
         "cannot be opened has no UART; a local login needs none.\n";
}

std::string VersionText() { return "zorbella 2.07\n"; }

}  // namespace pc
