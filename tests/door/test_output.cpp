// Door output: the bytes the caller receives and what the sysop's screen shows.
#include <gtest/gtest.h>

#include "door/console/output.h"
#include "door/session.h"
#include "pc/services/video.h"
#include "support/door_fixture.h"

namespace {

class OutputTest : public DoorFixture {};

TEST_F(OutputTest, PrintAtRow24ScrollsLocallyAndSendsThePosition) {
  StartRemote();
  EXPECT_FALSE(RunDoor([] {
    DoorPrintAt(23, 1, "last row");
    DoorPrintAt(24, 10, "x");
  }));
  EXPECT_EQ(machine.CallerReceived(), "\x1b[23;1Hlast row\x1b[24;10Hx");
  EXPECT_EQ(machine.Text(22, 1, 8), "last row");
  EXPECT_EQ(machine.Text(23, 1, 2), "x ");
  EXPECT_EQ(machine.Row(24), std::string(80, ' '));
  int row = 0, col = 0;
  machine.Cursor(row, col);
  EXPECT_EQ(row, 23);
  EXPECT_EQ(col, 2);
}

TEST_F(OutputTest, TextWrappingPastRow23ContinuesOnRow23) {
  StartLocal();
  std::string line(80, 'a');
  EXPECT_FALSE(RunDoor([&] {
    DoorPrintAt(23, 1, line);
    DoorPrint("b");
  }));
  EXPECT_EQ(machine.Row(22), line);
  EXPECT_EQ(machine.Text(23, 1, 2), "b ");
  int row = 0, col = 0;
  machine.Cursor(row, col);
  EXPECT_EQ(row, 23);
}

TEST_F(OutputTest, ClosingLineFeedOnRow23ScrollsAtOnce) {
  StartLocal();
  EXPECT_FALSE(RunDoor([] { DoorPrintAt(23, 1, "end\r\n"); }));
  EXPECT_EQ(machine.Text(22, 1, 3), "end");
  int row = 0, col = 0;
  machine.Cursor(row, col);
  EXPECT_EQ(row, 23);
  EXPECT_EQ(col, 1);
}

struct SentCase {
  const char* name;
  bool ansi;
  void (*operation)();
  const char* sent;
};

class OutputBytes : public DoorFixture, public ::testing::WithParamInterface<SentCase> {};

TEST_P(OutputBytes, CallerReceivesExactly) {
  StartRemote(60, GetParam().ansi);
  EXPECT_FALSE(RunDoor(GetParam().operation));
  EXPECT_EQ(machine.CallerReceived(), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, OutputBytes,
    ::testing::Values(
        SentCase{"ClsPlain", false, [] { DoorCls(); }, "\x0c"},
        SentCase{"ClsAnsi", true, [] { DoorCls(); }, "\x1b[2J"},
        SentCase{"ColorPlain", false, [] { DoorColor("\x1b[0;1;33m"); }, ""},
        SentCase{"ColorAnsi", true, [] { DoorColor("\x1b[0;1;33m"); }, "\x1b[0;1;33m"},
        SentCase{"ClearEolPlain", false, [] { DoorClearEol(); }, "\x1b[K"},
        SentCase{"LocateOneAndTwoDigits", false, [] { DoorLocate(5, 12); }, "\x1b[5;12H"},
        SentCase{"LocateThreeDigits", false, [] { DoorLocate(100, 3); }, "\x1b[100;3H"},
        SentCase{"BackspaceZero", true, [] { DoorBackspace(0); }, "\b \b"},
        SentCase{"BackspaceOne", true, [] { DoorBackspace(1); }, "\b \b"},
        SentCase{"BackspaceThree", true, [] { DoorBackspace(3); }, "\b \b\b \b\b \b"},
        SentCase{"WriteBeepNewline", true, [] { DoorWrite("hi", 1, 1); }, "hi\r\n\x07"},
        SentCase{"WriteNeither", true, [] { DoorWrite("hi", 0, 0); }, "hi"},
        SentCase{"NewLineZero", true, [] { DoorNewLine(0); }, "\r\n"},
        SentCase{"NewLineMostNegative", true, [] { DoorNewLine(-32768); }, "\r\n"},
        SentCase{"NewLineTwo", true, [] { DoorNewLine(2); }, "\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputTest, NewLineRunsThePageCheckPerLine) {
  StartLocal();
  EXPECT_FALSE(RunDoor([] {
    DoorNewLine(0);
    DoorNewLine(3);
  }));
  EXPECT_EQ(DoorSession.LineCount, 4);
}

TEST_F(OutputTest, LocalSessionSendsNothingAndRingsNoBell) {
  StartRemote();
  DoorSession.LocalMode = 1;
  EXPECT_FALSE(RunDoor([] {
    DoorWrite("quiet", 1, 1);
    DoorCls();
    DoorLocate(2, 2);
  }));
  EXPECT_EQ(machine.CallerReceived(), "");
}

TEST_F(OutputTest, ClsClearsTheWindowButKeepsTheStatusRows) {
  StartLocal();
  EXPECT_FALSE(RunDoor([] {
    DoorPrintAt(1, 1, "top");
    DoorPrintAt(23, 1, "bottom");
    pc::BiosSetCursor(23, 0);
    pc::BiosWriteCharOnly('S');
    DoorCls();
  }));
  EXPECT_EQ(machine.Row(1), std::string(80, ' '));
  EXPECT_EQ(machine.Row(23), std::string(80, ' '));
  EXPECT_EQ(machine.Text(24, 1, 1), "S");
  int row = 0, col = 0;
  machine.Cursor(row, col);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 1);
}

TEST_F(OutputTest, EmptyPrintStillChecksTheCarrier) {
  StartRemote();
  machine.SetCarrier(false);
  EXPECT_TRUE(RunDoor([] { DoorPrint(""); }));
  EXPECT_NE(RowWith("Lost Carrier!"), 0);
  EXPECT_EQ(machine.CallerReceived(), "");
}

TEST_F(OutputTest, ColoursReachTheLocalScreenOnlyForAnsiCallers) {
  StartLocal(60, true);
  EXPECT_FALSE(RunDoor([] {
    DoorColor("\x1b[0;1;33m");
    DoorPrintAt(1, 1, "Y");
  }));
  EXPECT_EQ(machine.Attr(1, 1), 0x0E);
}

}  // namespace
