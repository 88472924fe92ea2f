// The private state of the door units, put back to its program-start value by
// ResetDoorState. Each unit resets only what it owns.
#pragma once

void ResetOutputState();
void ResetInputState();
void ResetTimeCredit();
void ResetSerialState();
void ResetChatState();
