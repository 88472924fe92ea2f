// LEAVE: tells the caller the BBS takes over again, lets the port go with the
// line still up, and ends the program.
#include "door/leave.h"

#include "door/console/local.h"
#include "door/console/output.h"
#include "door/serial/serial.h"
#include "door/session.h"
#include "door/wait_seconds.h"
#include "pc/services/dosfile.h"
#include "pc/services/program.h"

void Leave() {
  DoorColor("\x1b[0;1;33m");
  const std::string& crLf = DoorSession.CrLf;
  DoorPrint(crLf + crLf + "Returning to " + DoorSession.BbsName + "." + crLf);
  WaitSeconds(1);  // the text is out before the port goes
  if (DoorSession.LocalMode == 0) ComClose();
  pc::DosCloseAll();
  LocalSetCursor(0);
  pc::EndProgram(0);
}
