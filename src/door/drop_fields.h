// The conversions every drop-file reader applies to its fields (INITDOOR).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/call_data.h"
#include "pc/services/dosfile.h"

// The number a text begins with, rounded to the nearest integer and held within
// the field's range; 0 when the text does not begin with a number.
int16_t Int16Value(std::string_view text);
int32_t Int32Value(std::string_view text);

// FirstName and LastName of the call from its FullName: the first word, and
// the rest with only its first letter in upper case.
void SplitName(CallData& call);

// Finishes FirstName: a caller logged in as SYSOP is called by sysopName, and
// the name gets only its first letter in upper case.
void FinishFirstName(CallData& call, const std::string& sysopName);

// The sharing mode the drop files are opened with: shared with the other nodes
// when the node known so far is not 0.
pc::DosShare DropFileShare(int16_t nodeNumber);

// A field without its trailing blanks.
std::string TrimmedField(std::string_view text);

// The 16-bit little-endian two's complement number at an offset of a record.
int16_t BinaryInt16(const std::string& record, size_t offset);

// Reads past count lines of a text drop file.
void SkipLines(int handle, int count);
