// Fuzz target: start-up. The parts of the input are laid in a fresh directory as
// ZORBELL.CFG, DOOR.SYS, PCBOARD.SYS, PCBOARD.DAT, USERS (the users file the seeds'
// PCBOARD.DAT names) and DOOR32.SYS; the door runs to its start-up failure, or to
// its first prompt, where the silent caller is sent back after four minutes.
#include <cstddef>
#include <cstdint>

#include "game/zorbella.h"
#include "support/test_machine.h"
#include "support/fuzz_input.h"

namespace {

constexpr const char* kFiles[] = {"ZORBELL.CFG", "DOOR.SYS", "PCBOARD.SYS", "PCBOARD.DAT", "USERS", "DOOR32.SYS"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  ResetProgramState();
  {
    pc::TestMachine machine;
    for (size_t i = 0; i < std::size(kFiles); ++i)
      if (!input.Part(i).empty()) machine.WriteFile(kFiles[i], input.Part(i));
    machine.Run(ZorbellaMain);
  }
  ResetProgramState();
  return 0;
}
