// Run-time errors, the error handler and the end of the program.
#include "pc/services/program.h"

#include <cstdio>

#include "pc/services/service_machine.h"

namespace pc {
namespace {

// The status of a program that fails without being able to report it.
constexpr int kUnhandledErrorStatus = 1;

}  // namespace

void RaiseError(int number) { throw RuntimeError(number); }

void RaiseError(int number, const std::string& detail) { throw RuntimeError(number, detail); }

std::string RuntimeErrorDetail() { return ServiceMachine::Current().errorDetail; }

void SetExitHandler(ExitHandler handler) { ServiceMachine::Current().exitHandler = handler; }

void SetErrorHandler(ErrorHandler handler) { ServiceMachine::Current().errorHandler = handler; }

ErrorHandler CurrentErrorHandler() { return ServiceMachine::Current().errorHandler; }

void EndProgram(int status) { throw ProgramEnd{status}; }

namespace {

// The handler runs once the error has unwound to here. An error the handler
// raises itself, or a handler that returns, ends the program with a failure
// status rather than looping.
int RunEntry(const std::function<void()>& entry) {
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
      ServiceMachine::Current().errorDetail = error.detail;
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

// The exit handler is taken off before it runs, so it runs once at most.
void RunExitHandler(int status) {
  ExitHandler handler = ServiceMachine::Current().exitHandler;
  ServiceMachine::Current().exitHandler = nullptr;
  if (!handler) return;
  try {
    handler(status);
  } catch (const RuntimeError&) {
  } catch (const ProgramEnd&) {
  }
}

}  // namespace

int RunProgram(const std::function<void()>& entry, const std::function<void(int)>& atEnd) {
  int status = RunEntry(entry);
  if (atEnd) atEnd(status);
  RunExitHandler(status);
  return status;
}

}  // namespace pc
