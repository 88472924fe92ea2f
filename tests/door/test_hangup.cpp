// A caller who hangs up is let go within a second wherever the door waits, and a
// sysop terminal that goes away ends a chat or, in a local session, the call.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "door/console/input.h"
#include "door/sysop_chat.h"
#include "door/session.h"
#include "door/wait_seconds.h"
#include "support/door_fixture.h"

namespace {

constexpr double kHangUpAt = 5.0;

struct WaitCase {
  friend void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  std::function<void()> wait;
};

class HangupTest : public DoorFixture, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(HangupTest, EndsAsALostCarrierWithinASecond) {
  StartRemote();
  DoorSession.PagingOn = 1;
  machine.SetShellSeconds(60);
  machine.SetCarrier(false, kHangUpAt);

  EXPECT_TRUE(RunDoor(GetParam().wait));
  EXPECT_EQ(machine.ExitStatus(), 0);
  EXPECT_NE(RowWith("Lost Carrier!"), 0);
  EXPECT_GE(machine.Elapsed(), kHangUpAt - 0.01);
  EXPECT_LT(machine.Elapsed(), kHangUpAt + 1.0);
}

std::string answer;

INSTANTIATE_TEST_SUITE_P(
    EveryWait, HangupTest,
    ::testing::Values(WaitCase{"DoorInput", [] { answer.assign(5, ' '); DoorInput(answer); }},
                      WaitCase{"MorePrompt", [] {
                                 DoorSession.LineCount = DoorSession.PageLength - 1;
                                 MorePrompt();
                               }},
                      WaitCase{"PressAnyKey", [] { PressAnyKey(); }},
                      WaitCase{"Chat", [] { SysopChat(); }},
                      WaitCase{"WaitSeconds", [] { WaitSeconds(30); }}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

using ShellHangupTest = DoorFixture;

// The shell holds the door for its whole length; the call ends as it returns,
// before the caller is greeted back.
TEST_F(ShellHangupTest, ACallerGoneDuringTheShellEndsTheCallAsItReturns) {
  StartRemote();
  machine.SetShellSeconds(60);
  machine.SetCarrier(false, 1);
  EXPECT_TRUE(RunDoor([] { DosShell(); }));
  EXPECT_EQ(machine.ShellsRun(), 1);
  EXPECT_EQ(machine.ExitStatus(), 0);
  EXPECT_NE(RowWith("Lost Carrier!"), 0);
  EXPECT_EQ(RowWith("I'm Back!"), 0);
  EXPECT_LT(machine.Elapsed(), 62.0);
}

using LostConsoleTest = DoorFixture;

TEST_F(LostConsoleTest, InARemoteSessionTheChatEndsAndTheCallerPlaysOn) {
  StartRemote();
  machine.SetLocalConsole(false, 2);
  machine.CallerTypes("y\r", 3);
  EXPECT_FALSE(RunDoor([] { SysopChat(); }));
  EXPECT_EQ(DoorSession.InChat, 0);
  EXPECT_LT(machine.Elapsed(), 3.0);

  std::string reply(5, ' ');
  EXPECT_FALSE(RunDoor([&] { DoorInput(reply); }));
  EXPECT_EQ(reply, "Y");
  EXPECT_NE(machine.CallerReceived().find("Y\r\n"), std::string::npos);
}

TEST_F(LostConsoleTest, InALocalSessionTheCallEndsAsALostCarrier) {
  StartLocal();
  machine.SetLocalConsole(false, 2);
  std::string reply(5, ' ');
  EXPECT_TRUE(RunDoor([&] { DoorInput(reply); }));
  EXPECT_EQ(machine.ExitStatus(), 0);
  EXPECT_NE(RowWith("Lost Carrier!"), 0);
  EXPECT_LT(machine.Elapsed(), 3.0);
}

}  // namespace
