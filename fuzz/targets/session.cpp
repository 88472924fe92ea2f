// Fuzz target: a whole session. The door starts from a fixed ZORBELL.CFG with the
// shipped screens, the input's DOOR.SYS and ZORSCORE.DAT, and plays through
// whatever the caller's and the sysop's scripts do: games, chat, the screens,
// the shell, time changes, hang-ups and leaving. Every run must end on the
// virtual clock; one that waits forever aborts as a hang.
//
// Parts: 0 DOOR.SYS, 1 caller script, 2 sysop script, 3 ZORSCORE.DAT
// (scripts as support/scripts.h describes them).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/zorbella.h"
#include "support/test_machine.h"
#include "support/fuzz_input.h"
#include "support/scripts.h"

namespace {

constexpr const char* kConfig = ".\r\nFuzz BBS\r\n0\r\nZORBULL.TXT\r\nZORBULL.ANS\r\n";

using NamedFile = std::pair<std::string, std::string>;

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The shipped screens, read once.
const std::vector<NamedFile>& Screens() {
  static const std::vector<NamedFile> screens = [] {
    std::vector<NamedFile> files;
    for (const char* name : {"ZORWELC", "ZORWELCG", "INSTRUC", "INSTRUCG"})
      files.emplace_back(name, ReadHostFile(std::string(ZORBELLA_SCREENS) + "/" + name));
    return files;
  }();
  return screens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  ResetProgramState();
  {
    pc::TestMachine machine;
    machine.WriteFile("ZORBELL.CFG", kConfig);
    for (const NamedFile& screen : Screens()) machine.WriteFile(screen.first, screen.second);
    machine.WriteFile("DOOR.SYS", input.Part(0));
    if (!input.Part(3).empty()) machine.WriteFile("ZORSCORE.DAT", input.Part(3));
    double callerEnd = fuzz::PlayCallerScript(machine, input.Part(1));
    double sysopEnd = fuzz::PlaySysopScript(machine, input.Part(2));
    fuzz::SysopEndsAnyChat(machine, std::max(callerEnd, sysopEnd));
    machine.Run(ZorbellaMain);
  }
  ResetProgramState();
  return 0;
}
