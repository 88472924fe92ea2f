// Settings the sysop gave the machine when it was started, beyond its wiring
// (the program's own options, where to log calls, where to serve the
// console), the way a PC keeps its set-up values: the door reads them through
// this service and never sees the command line itself.
#pragma once

#include <map>
#include <string>

namespace pc {

using MachineSettingTable = std::map<std::string, std::string>;

// The value of a setting by name; empty when it was not given.
std::string MachineSetting(const std::string& name);

// Replaces every setting (main does this once, before the door runs; tests too).
void SetMachineSettings(const MachineSettingTable& settings);

}  // namespace pc
