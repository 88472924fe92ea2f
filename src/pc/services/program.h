// The PC's run-time services for the program as a whole: run-time errors
// with their error numbers, the error handler, and ending the program.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>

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

// A run-time error (file, I/O or arithmetic) carrying its error number and, for
// the sysop, what it was about ("ZORSCORE.DAT: locked elsewhere for 10 s").
struct RuntimeError : std::exception {
  explicit RuntimeError(int n, std::string about = "") : number(n), detail(std::move(about)) {}
  const char* what() const noexcept override { return "run-time error"; }
  int number;
  std::string detail;
};

// Thrown by EndProgram; unwinds to main() (or to a test). The door never catches it.
struct ProgramEnd {
  int status;
};

// The status the program ends with when asked to terminate (SIGTERM).
constexpr int kTerminatedStatus = 143;

// Raises the run-time error with the given number (and what it was about).
[[noreturn]] void RaiseError(int number);
[[noreturn]] void RaiseError(int number, const std::string& detail);

// What the run-time error being handled was about (the file and the cause);
// empty when nothing more is known. Valid inside the error handler.
std::string RuntimeErrorDetail();

// The handler that receives every run-time error once installed. It must not return.
using ErrorHandler = void (*)(int errorNumber);
void SetErrorHandler(ErrorHandler handler);
ErrorHandler CurrentErrorHandler();

// Called once when the program ends, whichever way, with its exit status (as DOS
// calls a program's terminate address): the program's last words, such as a log
// line. Errors it raises are dropped; it must not end the program itself.
using ExitHandler = void (*)(int status);
void SetExitHandler(ExitHandler handler);

// Ends the program: unwinds to the PC, which restores the terminal and the lines.
[[noreturn]] void EndProgram(int status = 0);

// Runs the program entry under the PC: a run-time error escaping the entry goes to
// the installed handler; EndProgram unwinds here. Returns the exit status. The
// PC's own last words (atEnd, given the status) come after the program's and
// before its exit handler, so that the handler's report holds them too.
int RunProgram(const std::function<void()>& entry, const std::function<void(int)>& atEnd = nullptr);

}  // namespace pc
