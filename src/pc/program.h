// The PC's run-time services for the program as a whole: run-time errors
// with their error numbers, the error handler, and ending the program.
#pragma once

#include <exception>
#include <functional>

namespace pc {

// Classic BASIC run-time error numbers used by the PC's services.
enum ErrorNumber : int {
  kErrOverflow = 6,
  kErrDivisionByZero = 11,
  kErrBadFileName = 52,
  kErrFileNotFound = 53,
  kErrBadFileMode = 54,
  kErrDeviceIo = 57,
  kErrDiskFull = 61,
  kErrInputPastEnd = 62,
  kErrBadRecordNumber = 63,
  kErrTooManyFiles = 67,
  kErrPermissionDenied = 70,
  kErrPathFileAccess = 75,
  kErrPathNotFound = 76,
};

// A run-time error (file, I/O or arithmetic) carrying its error number.
struct RuntimeError : std::exception {
  explicit RuntimeError(int n) : number(n) {}
  const char* what() const noexcept override { return "run-time error"; }
  int number;
};

// Thrown by EndProgram; unwinds to main() (or to a test). The door never catches it.
struct ProgramEnd {
  int status;
};

// Raises the run-time error with the given number.
[[noreturn]] void RaiseError(int number);

// The handler that receives every run-time error once installed. It must not return.
using ErrorHandler = void (*)(int errorNumber);
void SetErrorHandler(ErrorHandler handler);
ErrorHandler CurrentErrorHandler();

// Ends the program: unwinds to the PC, which restores the terminal and the lines.
[[noreturn]] void EndProgram(int status = 0);

// Runs the program entry under the PC: a run-time error escaping the entry goes to
// the installed handler; EndProgram unwinds here. Returns the exit status.
int RunProgram(const std::function<void()>& entry);

}  // namespace pc
