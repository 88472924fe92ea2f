// DoorSession, and the reset of every piece of door-interface state.
#include "door/session.h"

#include "door/call_log.h"

#include "door/door_state.h"

DoorSessionData DoorSession;

void ResetDoorState() {
  DoorSession = DoorSessionData{};
  ResetOutputState();
  ResetInputState();
  ResetTimeCredit();
  ResetSerialState();
  ResetChatState();
  ResetCallLog();
}
