// Door input: the caller's bytes and the sysop's keys merged into one poll,
// the line editor, the page check and the watches that run while the door waits.
#pragma once

#include <cstdint>
#include <string>

// The bytes and keys the door's input reacts to.
constexpr int16_t kKeyBackspace = 8;
constexpr int16_t kKeyCtrlK = 11;
constexpr int16_t kKeyEnter = 13;
constexpr int16_t kKeyCtrlX = 24;
constexpr int16_t kKeyEsc = 27;
constexpr int16_t kKeyDelete = 127;

// Key codes returned by DoorInkey besides 1-255.
constexpr int16_t kKeyStatusChanged = -2;
constexpr int16_t kKeyExtended = 256;  // + scan code

int16_t DoorInkey();
void DoorInput(std::string& buffer);
void CheckInactivity();
void CheckTimeLeft();
void UpdateStatusClock();
// Whole seconds from the clock's latest reading until a rule that runs while the
// door waits can act: the no-response limit, the time warning, the time limit
// and, while a sysop's screen is there, the status clock's refresh. 1 or less:
// at the next second.
int32_t SecondsUntilRulesAct();
// Whole seconds until the rounded minutes left next drop.
int32_t SecondsUntilMinutesLeftChange();
// Whole seconds until the time warning or the time limit can act (a second or
// two early, the last of them then to the second).
int32_t SecondsUntilTimeRuleActs();
void MorePrompt();
void PressAnyKey();
int16_t PeekAnyKey();
void HookCtrlBreak();
