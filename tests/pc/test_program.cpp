// RunProgram: how errors reach the handler and how the program ends.
#include <gtest/gtest.h>

#include "pc/services/clock.h"
#include "pc/services/dos.h"
#include "pc/services/dosfile.h"
#include "pc/machine/machine.h"
#include "pc/services/program.h"
#include "support/test_machine.h"

namespace {

int handled = 0;

[[noreturn]] void EndWithTheErrorNumber(int number) {
  handled = number;
  pc::EndProgram(number + 100);
}

[[noreturn]] void FailAgain(int) { pc::RaiseError(pc::kErrDeviceIo); }

void ReturnFromHandler(int number) { handled = number; }

TEST(RunProgram, ReturnsZeroWhenTheEntryReturns) {
  pc::TestMachine machine;
  EXPECT_EQ(machine.Run([] {}), 0);
  EXPECT_TRUE(machine.Ended());
}

TEST(RunProgram, EndProgramUnwindsWithItsStatus) {
  pc::TestMachine machine;
  bool after = false;
  EXPECT_EQ(machine.Run([&] {
    pc::EndProgram(7);
    after = true;
  }),
            7);
  EXPECT_FALSE(after);
  EXPECT_EQ(machine.ExitStatus(), 7);
}

TEST(RunProgram, AnErrorGoesToTheInstalledHandler) {
  pc::TestMachine machine;
  handled = 0;
  int status = machine.Run([] {
    pc::SetErrorHandler(EndWithTheErrorNumber);
    pc::RaiseError(pc::kErrFileNotFound);
  });
  EXPECT_EQ(handled, 53);
  EXPECT_EQ(status, 153);
}

TEST(RunProgram, AnErrorInTheHandlerEndsWithAFailureStatus) {
  pc::TestMachine machine;
  int status = machine.Run([] {
    pc::SetErrorHandler(FailAgain);
    pc::RaiseError(pc::kErrFileNotFound);
  });
  EXPECT_NE(status, 0);
}

TEST(RunProgram, AHandlerThatReturnsStillEndsTheProgram) {
  pc::TestMachine machine;
  handled = 0;
  int status = machine.Run([] {
    pc::SetErrorHandler(ReturnFromHandler);
    pc::RaiseError(pc::kErrDiskFull);
  });
  EXPECT_EQ(handled, 61);
  EXPECT_NE(status, 0);
}

TEST(RunProgram, AnErrorWithoutAHandlerEndsWithAFailureStatus) {
  pc::TestMachine machine;
  EXPECT_NE(machine.Run([] { pc::RaiseError(pc::kErrOverflow); }), 0);
}

TEST(RunUntilEnd, TellsAReturnFromAnEnd) {
  pc::TestMachine machine;
  EXPECT_FALSE(machine.RunUntilEnd([] {}));
  EXPECT_FALSE(machine.Ended());
  EXPECT_TRUE(machine.RunUntilEnd([] { pc::EndProgram(3); }));
  EXPECT_TRUE(machine.Ended());
  EXPECT_EQ(machine.ExitStatus(), 3);
}

TEST(TestMachine, EachMachineStartsWithoutAHandler) {
  {
    pc::TestMachine first;
    pc::SetErrorHandler(EndWithTheErrorNumber);
  }
  pc::TestMachine second;
  EXPECT_EQ(pc::CurrentErrorHandler(), nullptr);
}

}  // namespace

namespace {

TEST(Termination, EndsAtTheNextPumpPoint) {
  pc::TestMachine machine;
  int status = machine.Run([] {
    pc::RequestTermination();
    pc::DosUtcNow();
    ADD_FAILURE() << "still running";
  });
  EXPECT_EQ(status, pc::kTerminatedStatus);
  EXPECT_FALSE(pc::TerminationRequested());
}

TEST(Termination, WaitsUntilNoFileIsBeingWritten) {
  pc::TestMachine machine;
  bool closed = false;
  int status = machine.Run([&] {
    int h = pc::DosCreate("SCORES.DAT");
    pc::RequestTermination();
    pc::DosWrite(h, "first half,");
    pc::DosUtcNow();
    pc::DosWrite(h, "second half");
    pc::DosClose(h);
    closed = true;
    pc::DosUtcNow();
    ADD_FAILURE() << "still running";
  });
  EXPECT_TRUE(closed);
  EXPECT_EQ(status, pc::kTerminatedStatus);
  EXPECT_EQ(machine.ReadFile("SCORES.DAT"), "first half,second half");
}

TEST(Shell, TheTestMachineCountsShellsWithoutRunningOne) {
  pc::TestMachine machine;
  pc::DosRunShell();
  EXPECT_EQ(machine.ShellsRun(), 1);
}

}  // namespace
