// Fuzzed bytes as a script of what the caller and the sysop do on the test
// machine. Both scripts start at virtual time 0 and run side by side.
//
// Caller script: each byte is sent by the caller, except 0xFF, which takes the
// next byte b as a command: b = 0xFF sends 0xFF itself, b = 0 drops the carrier,
// b = 1 raises it again, any other b waits b seconds before the next byte.
//
// Sysop script: each byte is typed as a plain key (Enter as '\r'), except 0xFE,
// which presses the extended key whose scan code is the next byte (0x42 = F8,
// 0x44 = F10, 0x48 = Up ...; 0 presses nothing), and 0xFF, which waits the next
// byte's seconds.
#pragma once

#include <string_view>

#include "support/test_machine.h"

namespace fuzz {

inline constexpr unsigned char kScriptCommand = 0xFF;
inline constexpr unsigned char kScriptExtendedKey = 0xFE;

// Both return the virtual time (seconds from now) their last event is due.
double PlayCallerScript(pc::TestMachine& machine, std::string_view script);
double PlaySysopScript(pc::TestMachine& machine, std::string_view script);

// The sysop sits at the keyboard: a chat lasts until the sysop ends it, and the
// door watches no inactivity there. Once both scripts have run out, the sysop
// ends any chat still open with Esc, ten minutes on (Esc means nothing at the
// door's other prompts, and an idle caller has long been sent back by then).
void SysopEndsAnyChat(pc::TestMachine& machine, double scriptsEndAt);

}  // namespace fuzz
