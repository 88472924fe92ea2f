// PCBSYS: PCBoard's drop files - the PCBOARD.SYS record, PCBOARD.DAT and the
// caller's record of the users file - read into the call they describe.
#pragma once

#include <string>

#include "door/drop_call.h"

// The PCBOARD.SYS record's fields over what is known of the call (a file
// shorter than the record is input past the end); a failure naming PCBOARD.SYS
// when there is none.
ReadResult<CallData> ReadPcbSys(const DropFileSource& source);

// PCBOARD.SYS, then the caller's names and, when it can be read, his record of
// the users file; a failure naming PCBOARD.SYS when there is no PCBOARD.SYS.
DropFileRead ReadPcboardSys(const DropFileSource& source);

// PCBOARD.DAT in dropPath: the sysop's name, the main path and the node, as the
// call known before PCBOARD.SYS is read. A failure naming PCBOARD.DAT when there
// is none (kMissing) or it is of another version than 14 (kWrongVersion).
ReadResult<CallData> ReadPcboardDat(const std::string& dropPath);
