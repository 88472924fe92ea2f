// Temporary stand-ins for door units not written yet; each goes when its unit lands.
#include "door/access.h"
#include "door/carrier.h"
#include "door/console/input.h"
#include "door/console/local.h"
#include "door/console/output.h"
#include "door/dochat.h"
#include "door/drive.h"
#include "door/gettime.h"
#include "door/initdoor.h"
#include "door/leave.h"
#include "door/pcbsys.h"
#include "door/pcbuser.h"
#include "door/serial/serial.h"
#include "door/session.h"
#include "door/showfile.h"
#include "door/status.h"
#include "door/timcred.h"
#include "door/wait.h"
#include "door/wrapword.h"
#include "pc/program.h"
#include "door/door_state.h"

void ResetSerialState() {}
void ResetChatState() {}
void ResetDoorConfig() { DoorConfigFile = 0; }

int DoorConfigFile;

int16_t FileMissing(std::string_view) { return 1; }
void ReadDoorConfig(std::string_view) {}
void InitDoor() {}
int16_t ReadPcboardDat() { return 1; }
int16_t ReadDropFile() { return 1; }
int16_t ReadPcbSys() { return 1; }
int16_t ReadPcbUser() { return 1; }
void StatusLine(int16_t) {}
void ShowFile(std::string_view) {}
void Leave() { pc::EndProgram(); }
void CarrierLost() { pc::EndProgram(); }
void SysopChat() {}
void ChatChar(int16_t) {}
void DosShell() {}
void WrapWord() {}
std::string GetCurrentDrive() { return "C:"; }
std::string GetCurrentDir() { return "C:\\"; }
void SetCurrentDir(std::string_view) {}
int16_t ComOpen(int16_t, int32_t, int16_t, int16_t) { return 1; }
int16_t ComSetLine(int16_t, int16_t) { return 1; }
void ComClose() {}
void ComPutChar(int16_t) {}
void ComPutString(std::string_view) {}
int16_t ComGetChar() { return -1; }
int16_t ComRxEmpty() { return 1; }
void ComFlush() {}
void ComCheckCarrier() {}
void ComReceiveIsr() {}
int16_t ComPeekChar() { return -1; }
