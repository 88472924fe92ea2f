// How the test machine reports a program that waits for something that never
// comes. The test programs make it a failure of the running test; the fuzz
// targets make it a crash, so that the fuzzer keeps the input as a hang.
#pragma once

namespace pc {

// Called once when a run is found stuck, just before the run ends with
// TestMachine::kStuckStatus. why: the message to show.
void ReportStuckProgram(const char* why);

}  // namespace pc
