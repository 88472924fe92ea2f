// The door's side of the console the PC serves: which node it is served for,
// and the call's facts the door tells it while it waits for keys.
#include <gtest/gtest.h>

#include "door/call_log.h"
#include "door/console/input.h"
#include "door/time_of_day.h"
#include "door/door_startup.h"
#include "door/session.h"
#include "door/sysop_console.h"
#include "game/zorbella.h"
#include "pc/services/machine_settings.h"
#include "support/door_fixture.h"

namespace {

TEST_F(DoorFixture, StartUpServesTheConsoleAsTheDropFilesNode) {
  WriteConfig();
  std::vector<std::string> lines = DoorSysLines();
  lines[3] = "7";
  WriteDoorSys(lines);
  machine.WriteFile("DUMMYLOK.DAT", "");
  EXPECT_FALSE(RunDoor([] {
    StartFromDoorConfig("ZORBELL.CFG");
    InitDoor();
  }));
  EXPECT_EQ(machine.ServedConsoleNode(), 7);
}

TEST_F(DoorFixture, AStartUpFailureServesNoConsole) {
  WriteConfig();
  std::vector<std::string> lines = DoorSysLines();
  lines[0] = "COM4:";
  WriteDoorSys(lines);
  machine.Run(ZorbellaMain);
  EXPECT_NE(RowWith("Could Not Initialize Communications Port"), 0);
  EXPECT_EQ(machine.ServedConsoleNode(), -1);
}

TEST_F(DoorFixture, EveryPollTellsTheConsoleTheCallersMinutesSpeedAndIdleTime) {
  StartRemote(60);
  DoorSession.MinutesAdjust = 5;
  DoorSession.LastKeyTime = GetTime() - 42;
  EXPECT_FALSE(RunDoor([] { DoorInkey(); }));
  pc::ConsoleCallFacts facts = machine.ToldCallFacts();
  EXPECT_EQ(facts.caller, "TEST CALLER");
  EXPECT_EQ(facts.minutesLeft, 65);
  EXPECT_EQ(facts.speed, 2400);
  EXPECT_EQ(facts.idleSeconds, 42);
}

TEST_F(DoorFixture, ALocalLoginIsToldAsSpeedZero) {
  StartLocal(30);
  EXPECT_FALSE(RunDoor([] { DoorInkey(); }));
  EXPECT_EQ(machine.ToldCallFacts().speed, 0);
  EXPECT_EQ(machine.ToldCallFacts().minutesLeft, 30);
}

// Attaching, detaching and the sysop's F8 and F5 from an attached console each
// leave a line in the call log.
TEST_F(DoorFixture, TheConsolesEventsReachTheCallLog) {
  StartRemote(60);
  pc::SetMachineSettings({{"log", machine.Dir() + "/calls.log"}});
  for (pc::ConsoleEventKind kind : {pc::ConsoleEventKind::kAttached, pc::ConsoleEventKind::kSendBackKey,
                                    pc::ConsoleEventKind::kShellKey, pc::ConsoleEventKind::kDetached}) {
    LogConsoleEvent({kind});
  }
  std::string log = machine.ReadFile("calls.log");
  pc::SetMachineSettings({});
  ResetCallLog();
  size_t at = 0;
  for (const char* text : {"\tattach\tTEST CALLER\t-\tconsole\n", "\tsysop-key\tTEST CALLER\t-\tF8\n",
                           "\tsysop-key\tTEST CALLER\t-\tF5\n", "\tdetach\tTEST CALLER\t-\tconsole\n"}) {
    at = log.find(text, at);
    EXPECT_NE(at, std::string::npos) << text << " in\n" << log;
  }
}

}  // namespace
