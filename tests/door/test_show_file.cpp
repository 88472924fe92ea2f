// Screen files: the colour choice, the blocks, the markers and the page prompts.
#include <gtest/gtest.h>

#include "door/console/output.h"
#include "door/session.h"
#include "door/show_file.h"
#include "game/zorbella.h"
#include "pc/services/keyboard.h"
#include "support/door_fixture.h"

namespace {

std::string Erase(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "\b \b";
  return text;
}

class ShowFileTest : public DoorFixture {
 protected:
  void Show(const std::string& name = "SCREEN") {
    EXPECT_FALSE(RunDoor([name] { ShowFile(name); }));
  }
};

struct ChoiceCase {
  const char* name;
  bool ansi;
  bool plain, colour;
  const char* shown;
};

class ShowFileChoice : public ShowFileTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ShowFileChoice, PicksTheColourVersionForAnsiCallers) {
  const ChoiceCase& c = GetParam();
  StartRemote(60, c.ansi);
  if (c.plain) machine.WriteFile("ZORWELC", "plain\r\n");
  if (c.colour) machine.WriteFile("ZORWELCG", "colour\r\n");
  Show("ZORWELC");
  std::string sent = machine.CallerReceived();
  if (std::string(c.shown).empty()) {
    EXPECT_EQ(sent, "");
    EXPECT_EQ(machine.Row(24), std::string(80, ' '));  // no status redraw
  } else {
    EXPECT_NE(sent.find(std::string(c.shown) + "\r\n"), std::string::npos) << sent;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShowFileChoice,
                         ::testing::Values(ChoiceCase{"AnsiBoth", true, true, true, "colour"},
                                           ChoiceCase{"PlainBoth", false, true, true, "plain"},
                                           ChoiceCase{"AnsiOnlyPlain", true, true, false, "plain"},
                                           ChoiceCase{"AnsiOnlyColour", true, false, true, "colour"},
                                           ChoiceCase{"Neither", true, false, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShowFileTest, EveryByteGoesOutBetweenTwoLineEnds) {
  StartRemote(60, false);
  machine.WriteFile("SCREEN", "line1\r\nline2\r\n");
  Show();
  EXPECT_EQ(machine.CallerReceived(), "\r\nline1\r\nline2\r\n\r\n");
  EXPECT_NE(machine.Row(24).find("TEST CALLER"), std::string::npos);
  EXPECT_EQ(DoorSession.PagingOn, 0);
  EXPECT_EQ(DoorSession.MoreStyle, 0);
}

TEST_F(ShowFileTest, EmptyFileStillEndsWithTheStatusRedraw) {
  StartRemote(60, false);
  machine.WriteFile("SCREEN", "");
  Show();
  EXPECT_EQ(machine.CallerReceived(), "\r\n\r\n");
  EXPECT_NE(machine.Row(24).find("TEST CALLER"), std::string::npos);
}

class BlockSizes : public ShowFileTest, public ::testing::WithParamInterface<int> {};

TEST_P(BlockSizes, AreShownWhole) {
  StartRemote(60, false);
  DoorSession.PageLength = 0;
  std::string text;
  for (int i = 0; i < GetParam(); ++i) text += (i % 64 == 63) ? '\n' : static_cast<char>('a' + i % 26);
  machine.WriteFile("SCREEN", text);
  Show();
  EXPECT_EQ(machine.CallerReceived(), "\r\n" + text + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Lengths, BlockSizes, ::testing::Values(1, 1023, 1024, 1025, 2048, 3000));

TEST_F(ShowFileTest, LineAcrossTheBlockEdgeIsCountedOnce) {
  StartRemote(60, false);
  DoorSession.PageLength = 2;
  machine.WriteFile("SCREEN", std::string(1020, 'x') + "\n" + std::string(10, 'y') + "\n");
  machine.CallerTypes("y", 1);
  Show();
  std::string sent = machine.CallerReceived();
  size_t prompt = sent.find("More? - [Y/N/Continous/Redisplay]: ");
  ASSERT_NE(prompt, std::string::npos);
  EXPECT_EQ(sent.find("More?", prompt + 1), std::string::npos);
  EXPECT_EQ(sent.substr(prompt - 11, 11), std::string(10, 'y') + "\n");
}

TEST_F(ShowFileTest, BraceMarkerShowsWithoutPausesButCtrlKStops) {
  StartRemote(60, false);
  DoorSession.PageLength = 1;
  machine.WriteFile("SCREEN", "{one\ntwo\nthree\n");
  Show();
  EXPECT_EQ(machine.CallerReceived(), std::string("\r\n\0one\ntwo\nthree\n\r\n", 19));

  ResetProgramState();
  StartRemote(60, false);
  DoorSession.PageLength = 1;
  machine.ClearCallerReceived();
  machine.CallerTypes("\x0b");
  Show();
  EXPECT_EQ(machine.CallerReceived(), std::string("\r\n\0one\n\r\n\r\n", 11));
}

TEST_F(ShowFileTest, AtMarkerPausesWithAnyKeyAndIgnoresCtrlX) {
  StartRemote(60, false);
  DoorSession.PageLength = 1;
  machine.WriteFile("SCREEN", "@one\ntwo\n");
  machine.CallerTypes("\x18", 1);
  machine.CallerTypes(" ", 2);
  Show();
  std::string press = "Press any key to continue " + Erase(28);
  EXPECT_EQ(machine.CallerReceived(),
            std::string("\r\n\0one\n", 7) + press + "two\n" + press + "\r\n");
}

TEST_F(ShowFileTest, RedisplayShowsTheFileAgainFromItsFirstByte) {
  StartRemote(60, false);
  DoorSession.PageLength = 2;
  machine.WriteFile("SCREEN", "a\nb\nc\n");
  machine.CallerTypes("r", 1);
  machine.CallerTypes("y", 2);
  Show();
  std::string prompt = "More? - [Y/N/Continous/Redisplay]: " + Erase(45);
  EXPECT_EQ(machine.CallerReceived(), "\r\na\nb\n" + prompt + "a\nb\n" + prompt + "c\n\r\n");
}

TEST_F(ShowFileTest, NoAtThePromptEndsTheDisplay) {
  StartRemote(60, false);
  DoorSession.PageLength = 2;
  machine.WriteFile("SCREEN", "a\nb\nc\nd\n");
  machine.CallerTypes("n", 1);
  Show();
  std::string prompt = "More? - [Y/N/Continous/Redisplay]: " + Erase(45);
  EXPECT_EQ(machine.CallerReceived(), "\r\na\nb\n" + prompt + "\r\n\r\n");
  EXPECT_EQ(DoorSession.StopRequested, 0);
  uint16_t shape = machine.CursorShape();
  EXPECT_EQ(shape & 0x2000, 0);
}

TEST_F(ShowFileTest, LeadingClearSequenceClearsOnlyTheLocalTextArea) {
  StartRemote(60, true);
  EXPECT_FALSE(RunDoor([] { DoorPrintAt(10, 1, "old text"); }));
  machine.ClearCallerReceived();
  machine.WriteFile("SCREEN", "\x1b[2Jnew\r\n");
  Show();
  EXPECT_EQ(RowWith("old text"), 0);
  EXPECT_EQ(machine.Text(1, 5, 3), "new");  // after the four cleared bytes
  EXPECT_NE(machine.Row(24).find("TEST CALLER"), std::string::npos);
  EXPECT_NE(machine.CallerReceived().find("\x1b[2Jnew\r\n"), std::string::npos);
}

// Without pages (page length 0) a file display never asks, and a Ctrl-K from
// the caller or a Ctrl-X from the sysop stops it after the line it came during.
struct NoPagesStopCase {
  const char* name;
  const char* callerTypes;
  const char* sysopTypes;
};

class NoPagesStop : public ShowFileTest, public ::testing::WithParamInterface<NoPagesStopCase> {};

TEST_P(NoPagesStop, StopsTheDisplayWithoutAPrompt) {
  StartRemote(60, false);
  DoorSession.PageLength = 0;
  machine.WriteFile("SCREEN", "one\ntwo\nthree\n");
  machine.CallerTypes(GetParam().callerTypes);
  machine.TypeKeys(GetParam().sysopTypes);
  Show();
  EXPECT_EQ(machine.CallerReceived(), "\r\none\n\r\n\r\n");
  EXPECT_EQ(RowWith("More?"), 0);
  EXPECT_EQ(RowWith("two"), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoPagesStop,
                         ::testing::Values(NoPagesStopCase{"CallerCtrlK", "\x0b", ""},
                                           NoPagesStopCase{"CallerCtrlX", "\x18", ""},
                                           NoPagesStopCase{"SysopCtrlK", "", "\x0b"},
                                           NoPagesStopCase{"SysopCtrlX", "", "\x18"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShowFileTest, WithoutPagesOtherKeysDoNotStopOrPromptIt) {
  StartRemote(60, false);
  DoorSession.PageLength = 0;
  machine.WriteFile("SCREEN", "one\ntwo\nthree\n");
  machine.CallerTypes("ab");
  Show();
  EXPECT_EQ(machine.CallerReceived(), "\r\none\ntwo\nthree\n\r\n");
}

// A page length of 1 or below makes every line end a page end. The call's own
// ending (no response, the sysop's F8) must still end it, asking nothing more.
class EndingAtEveryLine : public ShowFileTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    StartRemote(30000, false);
    DoorSession.PageLength = static_cast<int16_t>(GetParam());
    machine.WriteFile("SCREEN", "one\r\ntwo\r\nthree\r\n");
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_P(EndingAtEveryLine, SilentCallerIsSentBackAfterFourMinutes) {
  EXPECT_TRUE(RunDoor([] { ShowFile("SCREEN"); }));
  std::string sent = machine.CallerReceived();
  EXPECT_EQ(Count(sent, "No Response In 4 Minutes!"), 1u);
  EXPECT_EQ(Count(sent, "More? "), 1u);
  EXPECT_NE(sent.find("Returning to Test BBS."), std::string::npos);
  EXPECT_LT(machine.Elapsed(), 250);
}

TEST_P(EndingAtEveryLine, SysopF8AtAPagePromptSendsTheCallerBack) {
  machine.PressKey(pc::kScanF8 << 8, 5);
  EXPECT_TRUE(RunDoor([] { ShowFile("SCREEN"); }));
  std::string sent = machine.CallerReceived();
  size_t back = sent.find("Returning You To The BBS");
  ASSERT_NE(back, std::string::npos);
  EXPECT_EQ(sent.find("More? ", back), std::string::npos);
  EXPECT_NE(sent.find("Returning to Test BBS.", back), std::string::npos);
  EXPECT_LT(machine.Elapsed(), 20);
}

INSTANTIATE_TEST_SUITE_P(PageLengths, EndingAtEveryLine, ::testing::Values(1, -1, -32768));

}  // namespace
