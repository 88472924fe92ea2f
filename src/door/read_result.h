// What a reader of an outside file hands back: the value it read, or the file
// it could not read and why. The reader decides nothing about the screen or the
// program's end; its caller does.
#pragma once

#include <optional>
#include <string>
#include <utility>

enum class ReadCause {
  kMissing,       // the file cannot be opened for reading
  kUnknownKind,   // its name is of no kind the door reads
  kWrongVersion,  // it is of a version the door does not read
  kUnreadable,    // opened, but reading it failed (Detail says how)
  kBadLine,       // a line of it is not right (Detail names the line)
};

struct ReadFailure {
  std::string File;  // as the sysop knows it: the usual name, or the path he gave
  ReadCause Cause = ReadCause::kMissing;
  std::string Detail;  // for the sysop, where the cause alone does not say enough
};

template <typename Value>
struct ReadResult {
  std::optional<Value> value;  // what was read, when it could be
  ReadFailure failure;         // else why not

  static ReadResult Read(Value read) { return ReadResult{std::move(read), {}}; }
  static ReadResult Failed(std::string file, ReadCause cause, std::string detail = "") {
    return ReadResult{std::nullopt, ReadFailure{std::move(file), cause, std::move(detail)}};
  }
  static ReadResult Failed(ReadFailure failure) { return ReadResult{std::nullopt, std::move(failure)}; }
  explicit operator bool() const { return value.has_value(); }
};
