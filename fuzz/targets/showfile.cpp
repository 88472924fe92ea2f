// Fuzz target: the file display. Fuzzed screen files (plain and colour, with the
// "{" and "@" markers, clear sequences and page ends) are shown to a caller on
// COM1 who answers the page prompts from the caller script, while the sysop types
// from the sysop script.
//
// Parts: 0 the plain screen, 1 the colour screen ("G"), 2 settings (byte 0: bit 0
// ANSI, bit 1 local login; byte 1: page length as a signed byte), 3 caller script,
// 4 sysop script.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "door/session.h"
#include "door/show_file.h"
#include "game/zorbella.h"
#include "support/test_machine.h"
#include "support/fuzz_input.h"
#include "support/scripts.h"
#include "support/session_setup.h"

namespace {

struct Settings {
  bool ansi = true;
  bool local = false;
  int16_t pageLength = 23;
};

Settings ReadSettings(std::string_view bytes) {
  Settings s;
  if (bytes.size() > 0) {
    s.ansi = bytes[0] & 1;
    s.local = bytes[0] & 2;
  }
  if (bytes.size() > 1) s.pageLength = static_cast<int8_t>(bytes[1]);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  Settings settings = ReadSettings(input.Part(2));
  ResetProgramState();
  {
    pc::TestMachine machine;
    if (!input.Part(0).empty()) machine.WriteFile("ZORWELC", input.Part(0));
    if (!input.Part(1).empty()) machine.WriteFile("ZORWELCG", input.Part(1));
    if (settings.local)
      StartLocalSession(60, settings.ansi);
    else
      StartRemoteSession(60, settings.ansi);
    DoorSession.PageLength = settings.pageLength;
    double callerEnd = fuzz::PlayCallerScript(machine, input.Part(3));
    double sysopEnd = fuzz::PlaySysopScript(machine, input.Part(4));
    fuzz::SysopEndsAnyChat(machine, std::max(callerEnd, sysopEnd));
    machine.RunUntilEnd([] { ShowFile("ZORWELC"); });
  }
  ResetProgramState();
  return 0;
}
