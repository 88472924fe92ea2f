// DoorSession: the one program-wide record of the current call. Every number
// starts at 0 and every text empty.
#pragma once

#include <cstdint>
#include <string>

#include "door/call_data.h"

// The call read (CallData: the caller, the line, the minutes) comes first, put
// in place by start-up; the rest is the configuration and the door's own state.
struct DoorSessionData : CallData {
  // From ZORBELL.CFG
  std::string DropPath;
  std::string BbsName;
  int16_t PcbMode = 0;

  // The drop file the sysop named when starting the machine (its host path as
  // given, and the DOS name of it), in place of DropPath's usual one
  std::string DropFileGiven;
  std::string DropFile;
  // What the status line tells the sysop about the drop file read, when the
  // door had to choose between two
  std::string DropFileNote;

  // 1 while nothing goes to or comes from the modem: a local login, or before
  // the port is open
  int16_t LocalMode = 0;

  // A call from a board over rlogin (empty for a drop-file call): the board's
  // tag and the directory of its own records (BOARDS\TAG).
  std::string BoardTag;
  std::string BoardDirectory;

  // Time
  int32_t StartTime = 0;
  std::string StartClock;
  std::string ClockText;
  int16_t MinutesAdjust = 0;
  int16_t MinutesLeft = 0;
  int16_t TimeWarning = 0;

  // Fixed texts, set by InitDoor
  std::string CrLf;
  std::string TimeExpiredText;
  std::string TimeWarningText;
  std::string AnsiClearText;

  // Paging, status and input state
  int16_t LineCount = 0;
  int16_t PagingOn = 0;
  int16_t MoreStyle = 0;
  int16_t RedisplayRequested = 0;
  int16_t StopRequested = 0;
  int16_t NonStop = 0;
  int16_t StatusClockOn = 0;
  int16_t InChat = 0;
  int32_t LastKeyTime = 0;
};

extern DoorSessionData DoorSession;

// Puts every piece of door-interface state (this record and the private state of
// the door units) back to its program-start value.
void ResetDoorState();
