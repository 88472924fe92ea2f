// The machine's settings, kept for the door to read.
#include "pc/services/machine_settings.h"

namespace pc {
namespace {

MachineSettingTable& Settings() {
  static MachineSettingTable settings;
  return settings;
}

}  // namespace

std::string MachineSetting(const std::string& name) {
  auto it = Settings().find(name);
  return it == Settings().end() ? std::string() : it->second;
}

void SetMachineSettings(const MachineSettingTable& settings) { Settings() = settings; }

}  // namespace pc
