// PCBUSER: the caller's record of the PCBoard users file (MainPath, record
// UserRecord of the call) taken into the call; a failure naming the users file
// when it cannot be read or does not hold that record whole (the caller's
// details then stay empty).
#pragma once

#include "door/call_data.h"
#include "door/read_result.h"

ReadResult<CallData> ReadPcbUser(const CallData& call);
