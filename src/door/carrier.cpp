// CARRIER: the caller has hung up; the port goes and the program ends at once,
// without the return to the BBS.
#include "door/carrier.h"

#include "door/call_log.h"
#include "door/console/local.h"
#include "door/console/output.h"
#include "door/serial/serial.h"
#include "door/session.h"
#include "pc/services/program.h"

void CarrierLost() {
  NoteCallEnd("lost carrier");
  ComClose();
  DoorSession.LocalMode = 1;
  DoorPrint("\r\n\r\nLost Carrier!\r\n\r\n");
  pc::EndProgram(0);
}

void WatchCarrier() {
  if (DoorSession.LocalMode == 0) {
    ComWatchCarrier();
    return;
  }
  if (!LocalConsolePresent()) CarrierLost();
}
