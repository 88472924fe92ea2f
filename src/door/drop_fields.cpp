// The conversions every drop-file reader applies to its fields.
#include "door/drop_fields.h"

#include "text/ascii_case.h"
#include "text/basic_val.h"
#include "text/little_endian.h"

namespace {

// A number rounded to the nearest integer and held within the field's range.
int32_t Clamped(double value, double lo, double hi) {
  double rounded = text::RoundHalfAway(value);
  if (!(rounded >= lo)) return static_cast<int32_t>(lo);  // also NaN
  if (rounded > hi) return static_cast<int32_t>(hi);
  return static_cast<int32_t>(rounded);
}

// First letter upper case, the rest lower case; only A-Z and a-z change.
std::string Capitalized(const std::string& text) {
  if (text.empty()) return text;
  return text::AsciiCapitals(text.substr(0, 1)) + text::AsciiLowerCase(text.substr(1));
}

}  // namespace

int16_t Int16Value(std::string_view text) {
  return static_cast<int16_t>(Clamped(text::BasicVal(text), -32768.0, 32767.0));
}

int32_t Int32Value(std::string_view text) {
  return Clamped(text::BasicVal(text), -2147483648.0, 2147483647.0);
}

void SplitName(CallData& call) {
  const std::string& full = call.FullName;
  size_t blank = full.find(' ');
  if (blank == std::string::npos) {
    call.FirstName = full;
    return;
  }
  call.FirstName = full.substr(0, blank);
  call.LastName = Capitalized(full.substr(blank + 1));
}

void FinishFirstName(CallData& call, const std::string& sysopName) {
  if (call.FirstName == "SYSOP") call.FirstName = sysopName;
  call.FirstName = Capitalized(call.FirstName);
}

pc::DosShare DropFileShare(int16_t nodeNumber) {
  return nodeNumber != 0 ? pc::DosShare::DenyNone : pc::DosShare::Compatibility;
}

std::string TrimmedField(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

int16_t BinaryInt16(const std::string& record, size_t offset) { return text::Int16At(record.data() + offset); }

void SkipLines(int handle, int count) {
  for (int i = 0; i < count; ++i) pc::DosLineInput(handle);
}
