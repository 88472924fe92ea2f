// The call as a reader found it: who the caller is, the line he is on and how
// fast, and how long he may stay. Drop-file readers and the rlogin session
// source return it; start-up puts it into DoorSession (TakeCall).
#pragma once

#include <cstdint>
#include <string>

struct CallData {
  // The line
  int16_t ComPort = 0;
  int32_t ConnectSpeed = 0;
  int32_t PortSpeed = 0;
  int16_t NodeNumber = 0;

  // The caller
  std::string FullName;
  std::string FirstName;
  std::string LastName;
  std::string City;
  std::string HomePhone;
  std::string BusinessPhone;
  std::string Password;
  int16_t SecurityLevel = 0;
  int32_t TimesOn = 0;
  std::string LastDateOn;
  std::string ExpireDate;
  int32_t Uploads = 0;
  int32_t Downloads = 0;
  int16_t PageLength = 0;
  int16_t AnsiMode = 0;
  int16_t MinutesAllowed = 0;
  std::string SysopName;
  std::string MainPath;
  int32_t UserRecord = 0;
};
