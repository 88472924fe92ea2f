// Interrupt vectors, the CPU interrupt flag and the Ctrl-C/Ctrl-Break hook.
#pragma once

namespace pc {

using InterruptHandler = void (*)();

// Interrupt numbers the door uses.
constexpr int kVectorCtrlBreak = 0x23;

// DOS functions 35h and 25h.
InterruptHandler DosGetVector(int vector);
void DosSetVector(int vector, InterruptHandler handler);

// CLI and STI: while disabled, no hardware interrupt is delivered.
void CpuDisableInterrupts();
void CpuEnableInterrupts();

}  // namespace pc
