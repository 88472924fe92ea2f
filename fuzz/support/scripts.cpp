#include "support/scripts.h"

#include <cstdint>
#include <string>

namespace fuzz {

double PlayCallerScript(pc::TestMachine& machine, std::string_view script) {
  double at = 0;
  for (size_t i = 0; i < script.size(); ++i) {
    auto byte = static_cast<unsigned char>(script[i]);
    if (byte != kScriptCommand || i + 1 == script.size()) {
      machine.CallerTypes(std::string(1, script[i]), at);
      continue;
    }
    auto command = static_cast<unsigned char>(script[++i]);
    if (command == kScriptCommand)
      machine.CallerTypes(std::string(1, script[i]), at);
    else if (command <= 1)
      machine.SetCarrier(command == 1, at);
    else
      at += command;
  }
  return at;
}

double PlaySysopScript(pc::TestMachine& machine, std::string_view script) {
  double at = 0;
  for (size_t i = 0; i < script.size(); ++i) {
    auto byte = static_cast<unsigned char>(script[i]);
    bool hasArgument = i + 1 < script.size();
    if (byte == kScriptCommand && hasArgument) {
      at += static_cast<unsigned char>(script[++i]);
    } else if (byte == kScriptExtendedKey && hasArgument) {
      auto scan = static_cast<unsigned char>(script[++i]);
      // Scan code 0 names no key: no keyboard of this PC gives 0x0000, which the
      // BIOS would read as "no key" and so hide every key behind it.
      if (scan != 0) machine.PressKey(static_cast<uint16_t>(scan << 8), at);
    } else {
      machine.TypeKeys(std::string(1, script[i]), at);
    }
  }
  return at;
}

void SysopEndsAnyChat(pc::TestMachine& machine, double scriptsEndAt) {
  constexpr double kSysopEndsChatAfter = 600;
  machine.TypeKeys("\x1b", scriptsEndAt + kSysopEndsChatAfter);
}

}  // namespace fuzz
