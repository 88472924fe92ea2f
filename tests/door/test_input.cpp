// Door input: the merged poll, the line editor, the watches and the page check.
#include <gtest/gtest.h>

#include "door/console/input.h"
#include "door/console/output.h"
#include "door/time_of_day.h"
#include "door/session.h"
#include "door/wait_seconds.h"
#include "door/current_drive.h"
#include "door/serial/serial.h"
#include "pc/services/keyboard.h"
#include "pc/hardware/vectors.h"
#include "support/door_fixture.h"

namespace {

constexpr uint16_t Key(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }

class InputTest : public DoorFixture {};

TEST_F(InputTest, CallerByteComesBeforeALocalKey) {
  StartRemote();
  machine.CallerTypes("a");
  machine.TypeKeys("b");
  std::vector<int16_t> keys;
  EXPECT_FALSE(RunDoor([&] {
    for (int i = 0; i < 200 && keys.size() < 2; ++i) {
      int16_t key = DoorInkey();
      if (key != 0) keys.push_back(key);
    }
  }));
  EXPECT_EQ(keys, (std::vector<int16_t>{'A', 'B'}));
}

TEST_F(InputTest, CallerZeroByteIsTakenAndReportsNothing) {
  StartRemote();
  machine.CallerTypes(std::string(1, '\0') + "z");
  std::vector<int16_t> keys;
  EXPECT_FALSE(RunDoor([&] {
    for (int i = 0; i < 200 && keys.size() < 1; ++i) {
      int16_t key = DoorInkey();
      if (key != 0) keys.push_back(key);
    }
  }));
  EXPECT_EQ(keys, (std::vector<int16_t>{'Z'}));
}

TEST_F(InputTest, ExtendedKeysAndSysopTimeKeys) {
  StartLocal();
  machine.PressKey(Key(pc::kScanPgUp));
  machine.PressKey(Key(pc::kScanCtrlF10));
  machine.PressKey(Key(pc::kScanUp));
  machine.PressKey(Key(pc::kScanUp));
  machine.PressKey(Key(pc::kScanDown));
  machine.PressKey(pc::kScanEsc << 8 | 27);
  std::vector<int16_t> keys;
  EXPECT_FALSE(RunDoor([&] {
    for (int i = 0; i < 6; ++i) keys.push_back(DoorInkey());
  }));
  EXPECT_EQ(keys, (std::vector<int16_t>{256 + 0x49, 359, 0, 0, 0, 27}));
  EXPECT_EQ(DoorSession.MinutesAdjust, 5);
}

TEST_F(InputTest, StatusKeysRedrawTheStatusRows) {
  StartLocal();
  machine.PressKey(Key(pc::kScanEnd));
  machine.PressKey(Key(pc::kScanHome));
  int16_t end = 0, home = 0;
  std::string keysRow;
  EXPECT_FALSE(RunDoor([&] {
    end = DoorInkey();
    keysRow = machine.Row(24);
    home = DoorInkey();
  }));
  EXPECT_EQ(end, -2);
  EXPECT_EQ(home, -2);
  EXPECT_NE(keysRow.find("[F5] = Dos Shell"), std::string::npos);
  EXPECT_NE(machine.Row(24).find("TEST CALLER"), std::string::npos);
}

struct EditCase {
  const char* name;
  std::string buffer;  // as passed in
  std::string typed;
  std::string result;
  std::string echoed;  // the caller's bytes after the colour
};

class DoorInputEditing : public DoorFixture, public ::testing::WithParamInterface<EditCase> {};

TEST_P(DoorInputEditing, TypedTextIsEditedAndTrimmed) {
  const EditCase& c = GetParam();
  StartRemote(60, false);
  machine.CallerTypes(c.typed);
  std::string buffer = c.buffer;
  EXPECT_FALSE(RunDoor([&] { DoorInput(buffer); }));
  EXPECT_EQ(buffer, c.result);
  EXPECT_EQ(machine.CallerReceived(), c.echoed + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorInputEditing,
    ::testing::Values(EditCase{"EnterAlone", " ", "\r", "", ""},
                      EditCase{"LowerCaseUpperCased", " ", "y\r", "Y", "Y"},
                      EditCase{"FullBufferIgnored", " ", "yes\r", "Y", "Y"},
                      EditCase{"BackspaceAtStartDoesNothing", " ", "\bn\r", "N", "N"},
                      EditCase{"BackspaceErases", "   ", "ab\bc\r", "AC", "AB\b \bC"},
                      EditCase{"DeleteAndLineFeedIgnored", "   ", "a\x7f\nb\r", "AB", "AB"},
                      EditCase{"HighBytesIgnored", "   ", "\xe9q\r", "Q", "Q"},
                      EditCase{"TrailingBlanksCut", "     ", "a b  \r", "A B", "A B  "},
                      EditCase{"EarlierContentKeptUntilTheTrim", "xyz", "a\r", "Ayz", "A"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, HomeDuringInputResendsTheInputColour) {
  StartRemote(60, true);
  machine.CallerTypes("a");
  machine.PressKey(Key(pc::kScanHome), 1);
  machine.CallerTypes("\r", 2);
  std::string buffer = "  ";
  EXPECT_FALSE(RunDoor([&] { DoorInput(buffer); }));
  EXPECT_EQ(buffer, "A");
  EXPECT_EQ(machine.CallerReceived(), "\x1b[0;1;37mA\x1b[0;1;37m\r\n");
}

// The Esc that ends the chat is the sysop's: the input goes on until the
// caller's own Enter.
TEST_F(InputTest, AChatLeavesTheInputWaitingForTheCallersEnter) {
  StartLocal();
  machine.TypeKeys("a");
  machine.PressKey(Key(pc::kScanF10));
  machine.TypeKeys("\x1b");
  machine.TypeKeys("b\r", 1);
  std::string buffer = "  ";
  EXPECT_FALSE(RunDoor([&] { DoorInput(buffer); }));
  EXPECT_EQ(buffer, "AB");
  EXPECT_NE(RowWith("Hi, This is FRED SMITH"), 0);
}

TEST_F(InputTest, NoResponseForFourMinutesReturnsToTheBbs) {
  StartRemote(60, true);
  std::string buffer = " ";
  EXPECT_TRUE(RunDoor([&] { DoorInput(buffer); }));
  std::string sent = machine.CallerReceived();
  EXPECT_NE(sent.find("\x1b[0;1;31m\r\n\r\nNo Response In 4 Minutes!\r\n\x07\x1b[0;1;33m"),
            std::string::npos);
  EXPECT_NE(sent.find("\r\n\r\nReturning to Test BBS.\r\n"), std::string::npos);
  EXPECT_GE(machine.Elapsed(), 241);
  EXPECT_LT(machine.Elapsed(), 246);
}

TEST_F(InputTest, EachKeyRestartsTheNoResponseWatch) {
  StartLocal();
  machine.TypeKeys("x", 200);
  machine.TypeKeys("x", 400);
  machine.TypeKeys("\r", 600);
  std::string buffer = " ";
  EXPECT_FALSE(RunDoor([&] { DoorInput(buffer); }));
  EXPECT_EQ(buffer, "X");
}

TEST_F(InputTest, RemoteCallerIsWarnedOnceThenTimeExpires) {
  StartRemote(6, true);
  for (int t = 100; t < 400; t += 100) machine.CallerTypes("x", t);
  std::string buffer = " ";
  EXPECT_TRUE(RunDoor([&] { DoorInput(buffer); }));
  std::string sent = machine.CallerReceived();
  std::string warning = "\r\nYou Have Less Than 5 Minutes Left!\r\n\r\n";
  size_t first = sent.find(warning);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(sent.find(warning, first + 1), std::string::npos);
  EXPECT_NE(sent.find("\x1b[0;1;31m\r\n\r\nYour Time Has Expired!\r\n\x1b[0;1;33m"),
            std::string::npos);
  // 6 minutes less 5.5 rounds to 1 minute left; the call ends once under half a minute.
  EXPECT_GT(machine.Elapsed(), 330);
  EXPECT_LT(machine.Elapsed(), 334);
}

TEST_F(InputTest, LocalSessionGetsNoWarningButStillExpires) {
  StartLocal(3);
  for (int t = 60; t < 200; t += 60) machine.TypeKeys("x", t);
  std::string buffer = " ";
  EXPECT_TRUE(RunDoor([&] { DoorInput(buffer); }));
  EXPECT_EQ(RowWith("Less Than 5 Minutes"), 0);
  EXPECT_NE(RowWith("Your Time Has Expired!"), 0);
  EXPECT_NE(RowWith("Returning to Test BBS."), 0);
}

struct MinutesCase {
  int allowed;
  int adjust;
  int elapsed;
  int left;
};

class MinutesLeftRule : public DoorFixture, public ::testing::WithParamInterface<MinutesCase> {};

TEST_P(MinutesLeftRule, RoundsToTheNearestMinuteAndAHalfUp) {
  const MinutesCase& c = GetParam();
  StartLocal(c.allowed);
  DoorSession.MinutesAdjust = static_cast<int16_t>(c.adjust);
  DoorSession.StartTime = GetTime() - c.elapsed;
  bool ended = RunDoor([] { CheckTimeLeft(); });
  EXPECT_EQ(DoorSession.MinutesLeft, c.left);
  EXPECT_EQ(ended, c.left <= 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MinutesLeftRule,
                         ::testing::Values(MinutesCase{30, 0, 29 * 60 + 31, 0},
                                           MinutesCase{30, 0, 29 * 60 + 30, 1},
                                           MinutesCase{30, 0, 0, 30},
                                           MinutesCase{30, 5, 60, 34},
                                           MinutesCase{30, -10, 30, 20},
                                           MinutesCase{32767, 32767, 0, 32767}));

// A waiting door sleeps until the minutes left next change: one second before
// the moment it names they are as they were, at that moment they have dropped.
TEST_P(MinutesLeftRule, TheNextChangeIsNamedToTheSecond) {
  const MinutesCase& c = GetParam();
  if (c.left <= 0) GTEST_SKIP() << "the call ended at the first look";
  StartLocal(c.allowed);
  DoorSession.MinutesAdjust = static_cast<int16_t>(c.adjust);
  DoorSession.StartTime = GetTime() - c.elapsed;
  int32_t seconds = 0;
  int16_t before = 0;
  bool ended = RunDoor([&] {
    CheckTimeLeft();
    seconds = SecondsUntilMinutesLeftChange();
    DoorSession.StartTime -= seconds - 1;
    CheckTimeLeft();
    before = DoorSession.MinutesLeft;
    DoorSession.StartTime -= 1;
    CheckTimeLeft();  // the last minute's drop ends the call here
  });
  EXPECT_GE(seconds, 1);
  if (seconds >= 3600) return;  // a change beyond the longest sleep is looked for again on waking
  EXPECT_EQ(before, c.left);
  EXPECT_EQ(ended, c.left == 1);
  if (!ended) {
    EXPECT_EQ(DoorSession.MinutesLeft, c.left - 1);
  }
}

// The no-response limit and the minutes left name the moment a waiting door
// wakes; the status clock does only while a sysop's screen is there.
TEST_F(InputTest, TheRulesNameTheirNextSecond) {
  StartRemote(60, true);
  DoorSession.StatusClockOn = 1;
  int32_t withScreen = 0;
  int32_t withoutScreen = 0;
  int32_t nearTheWatch = 0;
  machine.SetLocalConsole(false, 52);
  EXPECT_FALSE(RunDoor([&] {
    DoorSession.StartTime = GetTime();
    UpdateStatusClock();
    DoorSession.LastKeyTime = GetTime();
    WaitSeconds(50);
    withScreen = SecondsUntilRulesAct();
    WaitSeconds(3);
    withoutScreen = SecondsUntilRulesAct();
    DoorSession.LastKeyTime = GetTime() - 230;
    nearTheWatch = SecondsUntilRulesAct();
  }));
  EXPECT_EQ(withScreen, 10);      // the clock's refresh, a minute after the last
  EXPECT_EQ(withoutScreen, 38);   // 58.5 minutes left at 91 s: the next drop
  EXPECT_EQ(nearTheWatch, 11);    // more than 240 s without a key
}

// A waiting door wakes for the time warning and the time limit, not for every
// minute: a remote caller with 6 minutes is warned at 5.5 minutes left (31 s);
// a local one only ends, at 5 min 31 s, looked for from two seconds before.
TEST_F(InputTest, TheTimeRulesNameTheWarningAndTheEnd) {
  int32_t remote = 0;
  int32_t local = 0;
  int32_t localNearTheEnd = 0;  // the second named, from the start
  StartRemote(6, true);
  EXPECT_FALSE(RunDoor([&] {
    DoorSession.StartTime = GetTime();
    DoorSession.LastKeyTime = GetTime() + 1000;  // the no-response limit out of the way
    CheckTimeLeft();
    remote = SecondsUntilRulesAct();
  }));
  StartLocal(6);
  DoorSession.TimeWarning = 0;  // as a local call starts
  EXPECT_FALSE(RunDoor([&] {
    DoorSession.StartTime = GetTime();
    DoorSession.LastKeyTime = GetTime() + 1000;
    CheckTimeLeft();
    local = SecondsUntilRulesAct();
    DoorSession.StartTime -= 329;
    DoorSession.LastKeyTime = GetTime() + 1000;
    CheckTimeLeft();
    localNearTheEnd = SecondsUntilRulesAct() + SecondsSince(DoorSession.StartTime);
  }));
  EXPECT_EQ(remote, 31);
  EXPECT_EQ(local, 329);
  EXPECT_EQ(localNearTheEnd, 331);  // to the second once within two of it
}

// With nobody at the local screen the minute's refresh waits for the door's next
// wake: a sysop who attaches finds the clock of that moment at once.
TEST_F(InputTest, ASysopAttachingFindsTheStatusClockCurrent) {
  StartRemote(60, true);
  DoorSession.StatusClockOn = 1;
  machine.SetLocalConsole(false);
  machine.SetLocalConsole(true, 150);
  machine.CallerTypes("\r", 151);
  std::string buffer = " ";
  EXPECT_FALSE(RunDoor([&] {
    UpdateStatusClock();
    DoorInput(buffer);
  }));
  EXPECT_EQ(machine.Text(24, 75, 5), "10:02");
}

TEST_F(InputTest, SendBackKeyReturnsTheCallerToTheBbs) {
  StartRemote(60, true);
  machine.PressKey(Key(pc::kScanF8));
  std::string buffer = " ";
  EXPECT_TRUE(RunDoor([&] { DoorInput(buffer); }));
  std::string sent = machine.CallerReceived();
  size_t back = sent.find("\x1b[0;1;31m\r\n\r\nReturning You To The BBS\r\n\x07");
  ASSERT_NE(back, std::string::npos);
  EXPECT_NE(sent.find("\x1b[0;1;33m\r\n\r\nReturning to Test BBS.\r\n", back), std::string::npos);
}

TEST_F(InputTest, StatusClockIsRefreshedOncePerMinute) {
  StartLocal();
  DoorSession.StatusClockOn = 1;
  machine.TypeKeys("\r", 61);
  std::string buffer = " ";
  EXPECT_FALSE(RunDoor([&] {
    UpdateStatusClock();
    DoorInput(buffer);
  }));
  EXPECT_EQ(machine.Text(24, 75, 5), "10:01");
  EXPECT_EQ(DoorSession.ClockText, "10:01");
}

TEST_F(InputTest, PressAnyKeyWaitsForAPrintableKeyEnterOrStopKey) {
  StartRemote(60, false);
  machine.PressKey(pc::kScanEsc << 8 | 27);
  machine.PressKey(Key(pc::kScanF1));
  machine.PressKey(Key(pc::kScanCtrlF10));
  machine.TypeKeys("\x0b");
  EXPECT_FALSE(RunDoor([] { PressAnyKey(); }));
  EXPECT_EQ(machine.KeysWaiting(), 0);
  EXPECT_EQ(machine.CallerReceived(), "Press any key to continue " + [] {
    std::string erase;
    for (int i = 0; i < 28; ++i) erase += "\b \b";
    return erase;
  }());
}

TEST_F(InputTest, WaitSecondsWithNothingToWaitReturnsAtOnce) {
  StartLocal();
  EXPECT_FALSE(RunDoor([] {
    WaitSeconds(0);
    WaitSeconds(-3);
  }));
  EXPECT_LT(machine.Elapsed(), 1);
}

TEST_F(InputTest, WaitSecondsWaitsOnTheWholeSecondClock) {
  StartLocal();
  EXPECT_FALSE(RunDoor([] { WaitSeconds(5); }));
  EXPECT_GE(machine.Elapsed(), 4);
  EXPECT_LE(machine.Elapsed(), 5.01);
}

TEST_F(InputTest, DaylightSavingChangeNeitherCutsOffNorGivesTime) {
  StartLocal(30);
  machine.SetZoneOffset(3600);  // the local clock goes forward an hour
  EXPECT_FALSE(RunDoor([] { CheckTimeLeft(); }));
  EXPECT_EQ(DoorSession.MinutesLeft, 30);
  EXPECT_EQ(ClockNow(), "11:00");
  machine.SetZoneOffset(-3600);  // and back
  EXPECT_FALSE(RunDoor([] { CheckTimeLeft(); }));
  EXPECT_EQ(DoorSession.MinutesLeft, 30);
}

TEST_F(InputTest, DosShellEndsTheInputAndComesBack) {
  StartRemote(60, false);
  std::string before = GetCurrentDir();
  machine.TypeKeys("a");
  machine.PressKey(Key(pc::kScanF5));
  std::string buffer = " ";
  EXPECT_FALSE(RunDoor([&] { DoorInput(buffer); }));
  EXPECT_EQ(buffer, "A");
  EXPECT_EQ(machine.ShellsRun(), 1);
  EXPECT_EQ(GetCurrentDir(), before);
  std::string sent = machine.CallerReceived();
  EXPECT_NE(sent.find("A\r\n\r\nFRED SMITH Has Exited To Dos, Please Wait ...\r\n\x07"),
            std::string::npos);
  EXPECT_NE(sent.find("\r\nI'm Back!\r\n\x07"), std::string::npos);
  EXPECT_NE(machine.Row(24).find("TEST CALLER"), std::string::npos);
}

TEST_F(InputTest, CtrlF10IsIgnoredByTheLineEditor) {
  StartLocal();
  machine.PressKey(Key(pc::kScanCtrlF10));
  machine.TypeKeys("y\r");
  std::string buffer = " ";
  EXPECT_FALSE(RunDoor([&] { DoorInput(buffer); }));
  EXPECT_EQ(buffer, "Y");
}

TEST_F(InputTest, CtrlBreakHandlerDoesNothing) {
  StartLocal();
  EXPECT_FALSE(RunDoor([] {
    HookCtrlBreak();
    pc::InterruptHandler handler = pc::DosGetVector(pc::kVectorCtrlBreak);
    ASSERT_NE(handler, nullptr);
    handler();
  }));
}

// --- the page check

class PageCheck : public DoorFixture {
 protected:
  void Page(int length, int16_t style, bool ansi = false) {
    StartRemote(60, ansi);
    DoorSession.PageLength = static_cast<int16_t>(length);
    DoorSession.PagingOn = 1;
    DoorSession.MoreStyle = style;
  }
  void Lines(int count) {
    EXPECT_FALSE(RunDoor([count] {
      for (int i = 0; i < count; ++i) DoorNewLine(1);
    }));
  }
};

TEST_F(PageCheck, PromptAtThePageEndAndItsErase) {
  Page(3, 0);
  machine.CallerTypes("y", 1);
  Lines(3);
  std::string erase;
  for (int i = 0; i < 32; ++i) erase += "\b \b";
  EXPECT_EQ(machine.CallerReceived(), "\r\n\r\n\r\nMore? [Y/N/Continous]: " + erase);
  EXPECT_EQ(DoorSession.LineCount, 0);
}

TEST_F(PageCheck, AnsiPromptStyleOne) {
  Page(1, 1, true);
  machine.CallerTypes("\r", 1);
  Lines(1);
  EXPECT_EQ(machine.CallerReceived(),
            "\r\n\x1b[1;33;40mMore? [\x1b[31mY/N/Continous/Redisplay\x1b[33m]:\x1b[0m "
            "\x1b[45D\x1b[K\x1b[0;1;33m");
}

struct AnswerCase {
  const char* name;
  int16_t style;
  std::string typed;
  int16_t stop, nonStop, redisplay;
};

class PageAnswers : public PageCheck, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PageAnswers, SetTheFlags) {
  const AnswerCase& c = GetParam();
  Page(2, c.style);
  machine.CallerTypes(c.typed, 1);
  Lines(2);
  EXPECT_EQ(DoorSession.StopRequested, c.stop);
  EXPECT_EQ(DoorSession.NonStop, c.nonStop);
  EXPECT_EQ(DoorSession.RedisplayRequested, c.redisplay);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageAnswers,
                         ::testing::Values(AnswerCase{"No", 0, "n", 1, 0, 0},
                                           AnswerCase{"Continuous", 0, "c", 0, 1, 0},
                                           AnswerCase{"Yes", 0, "y", 0, 0, 0},
                                           AnswerCase{"Space", 1, " ", 0, 0, 0},
                                           AnswerCase{"RedisplayStyleOne", 1, "r", 0, 0, 1},
                                           AnswerCase{"RedisplayNotInStyleZero", 0, "rqn", 1,
                                                      0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageCheck, StyleTwoAsksForAnyKey) {
  Page(1, 2);
  machine.CallerTypes("k", 1);
  Lines(1);
  EXPECT_NE(machine.CallerReceived().find("Press any key to continue "), std::string::npos);
  EXPECT_EQ(machine.CallerReceived().find("More?"), std::string::npos);
}

TEST_F(PageCheck, PagesEndSilentlyOutsideFileDisplay) {
  Page(2, 0);
  DoorSession.PagingOn = 0;
  Lines(5);
  EXPECT_EQ(machine.CallerReceived(), "\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(DoorSession.LineCount, 1);
}

// With no pages nothing typed is taken at a line end: a chat keeps every byte,
// and a file display still sees its stop keys.
TEST_F(PageCheck, PageLengthZeroNeverPromptsAndTakesNothingTyped) {
  Page(0, 1);
  machine.TypeKeys("ab");
  machine.CallerTypes("\x0bxy");
  bool callerBytesWait = false;
  EXPECT_FALSE(RunDoor([&] {
    for (int i = 0; i < 30; ++i) DoorNewLine(1);
    callerBytesWait = ComRxEmpty() == 0;
  }));
  std::string lineEnds;
  for (int i = 0; i < 30; ++i) lineEnds += "\r\n";
  EXPECT_EQ(machine.CallerReceived(), lineEnds);
  EXPECT_EQ(DoorSession.NonStop, 0);
  EXPECT_EQ(DoorSession.LineCount, 0);
  EXPECT_EQ(machine.KeysWaiting(), 2);
  EXPECT_TRUE(callerBytesWait);
}

TEST_F(PageCheck, CtrlKEndsNonStopOutput) {
  Page(2, 0);
  DoorSession.NonStop = 1;
  machine.CallerTypes("\x0b");
  machine.CallerTypes("y", 1);
  Lines(2);
  EXPECT_EQ(DoorSession.NonStop, 0);
  EXPECT_NE(machine.CallerReceived().find("More?"), std::string::npos);
}

TEST_F(PageCheck, StatusKeyWaitingDuringOutputActsAtTheLineEnd) {
  Page(23, 0);
  machine.PressKey(Key(pc::kScanEnd));
  machine.TypeKeys("a");
  Lines(1);
  EXPECT_NE(machine.Row(24).find("[F5] = Dos Shell"), std::string::npos);
  EXPECT_EQ(machine.KeysWaiting(), 1);  // an ordinary key stays for the next prompt
}

// A NUL typed on the sysop's keyboard is Ctrl-2, a key like any other: it must not
// sit at the head of the buffer reading as "no key" and hide the keys behind it.
TEST_F(InputTest, ANulFromTheSysopDoesNotHideTheKeysAfterIt) {
  StartLocal();
  machine.TypeKeys(std::string("\0x", 2));
  std::vector<int16_t> keys;
  EXPECT_FALSE(RunDoor([&] {
    for (int i = 0; i < 200 && keys.size() < 2; ++i) {
      int16_t key = DoorInkey();
      if (key != 0) keys.push_back(key);
    }
  }));
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1], 'X');
}

}  // namespace
