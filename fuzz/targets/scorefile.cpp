// Fuzz target: the score file. A fuzzed ZORSCORE.DAT goes through LoadPlayer,
// LoadAllPlayers, both sorts, the Top 5 and all-players screens and both
// bulletins, for a local caller whose name is the second part. The sysop answers
// the screens' prompts from the third part (a sysop script), then with "N" and
// blanks once a second.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "door/session.h"
#include "game/zorbella.h"
#include "support/test_machine.h"
#include "records/bulletins.h"
#include "records/scorefile.h"
#include "game/standings_screens.h"
#include "records/standings_page.h"
#include "support/fuzz_input.h"
#include "support/scripts.h"
#include "support/session_setup.h"

namespace {

constexpr size_t kLongestName = 40;
constexpr int kAnswers = 40;

void ScriptAnswers(pc::TestMachine& machine, std::string_view script) {
  double end = fuzz::PlaySysopScript(machine, script);
  for (int i = 0; i < kAnswers; ++i) machine.TypeKeys(i % 2 ? "N" : " ", 1.0 + i);
  fuzz::SysopEndsAnyChat(machine, std::max(end, 1.0 + kAnswers));
}

// Runs each step under the PC until one ends the program.
void RunSteps(pc::TestMachine& machine) {
  const std::function<void()> steps[] = {LoadPlayer,       LoadAllPlayers, SortByHiScore,
                                         SortByWinPct,     ShowTop5,       ShowAllPlayers,
                                         [] { WritePlainBulletin(standingsPaths.PlainBulletin); },
                                         [] { WriteAnsiBulletin(standingsPaths.AnsiBulletin); },
                                         [] { WriteStandingsPage("ZORBUL.HTM", "Fuzz BBS"); }};
  for (const auto& step : steps)
    if (machine.RunUntilEnd(step)) return;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  ResetProgramState();
  {
    pc::TestMachine machine;
    machine.WriteFile("ZORSCORE.DAT", input.Part(0));
    StartLocalSession(60, true);
    DoorSession.FullName = std::string(input.Part(1).substr(0, kLongestName));
    standingsPaths.PlainBulletin = "ZORBULL.TXT";
    standingsPaths.AnsiBulletin = "ZORBULL.ANS";
    CreatePlayerTable();
    ScriptAnswers(machine, input.Part(2));
    RunSteps(machine);
  }
  ResetProgramState();
  return 0;
}
