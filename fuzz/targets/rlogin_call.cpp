// Fuzz target: a call from a board over rlogin. The parts of the input are
// ZORHOST.CFG, the bytes the board's client sends (the handshake and whatever
// follows) and the peer address the line reports; the door runs to its
// refusal, or to its first prompt, where the silent caller is sent back after
// four minutes. Whatever comes, the door must refuse or play, never fail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/zorbella.h"
#include "support/test_machine.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  ResetProgramState();
  {
    pc::TestMachine machine;
    machine.UseRloginLine(std::string(input.Part(2)));
    if (!input.Part(0).empty()) machine.WriteFile("ZORHOST.CFG", input.Part(0));
    machine.CallerTypes(input.Part(1));
    int status = machine.Run(ZorbellaMain);
    // Refused (1) or played to its end (0): a failure of the door is a finding.
    if (status != 0 && status != 1) std::abort();
  }
  ResetProgramState();
  return 0;
}
