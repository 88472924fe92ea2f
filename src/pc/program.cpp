// Run-time errors, the error handler and the end of the program.
#include "pc/program.h"

#include <cstdio>

#include "pc/machine.h"

namespace pc {
namespace {

// The status of a program that fails without being able to report it.
constexpr int kUnhandledErrorStatus = 1;

}  // namespace

void RaiseError(int number) { throw RuntimeError(number); }

void SetErrorHandler(ErrorHandler handler) { Machine::Current().errorHandler = handler; }

ErrorHandler CurrentErrorHandler() { return Machine::Current().errorHandler; }

void EndProgram(int status) { throw ProgramEnd{status}; }

// The handler runs once the error has unwound to here. An error the handler
// raises itself, or a handler that returns, ends the program with a failure
// status rather than looping.
int RunProgram(const std::function<void()>& entry) {
  try {
    try {
      entry();
      return 0;
    } catch (const RuntimeError& error) {
      ErrorHandler handler = CurrentErrorHandler();
      if (!handler) {
        std::fprintf(stderr, "Run-time error %d\n", error.number);
        return kUnhandledErrorStatus;
      }
      handler(error.number);
      return kUnhandledErrorStatus;
    }
  } catch (const ProgramEnd& end) {
    return end.status;
  } catch (const RuntimeError& error) {
    std::fprintf(stderr, "Run-time error %d in the error handler\n", error.number);
    return kUnhandledErrorStatus;
  }
}

}  // namespace pc
