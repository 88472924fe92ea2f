// The session flow, run whole: ZorbellaMain on the test machine from start-up to
// the return to the BBS.
#include <gtest/gtest.h>

#include "door/session.h"
#include "door/serial/serial.h"
#include "door/wait_seconds.h"
#include "game/zorbella.h"
#include "pc/services/keyboard.h"
#include "pc/hardware/ports.h"
#include "pc/services/program.h"
#include "support/door_fixture.h"

namespace {

constexpr uint16_t kF8 = pc::kScanF8 << 8;

class FlowTest : public DoorFixture {
 protected:
  // A caller on COM1 (remote) or COM0 (local login) with the fixture's DOOR.SYS.
  void Caller(bool remote) {
    WriteConfig(".", "Test BBS", 0, "PLAIN.BUL", "ANSI.BUL");
    std::vector<std::string> lines = DoorSysLines();
    if (!remote) lines[0] = "COM0:";
    WriteDoorSys(lines);
  }

  // The 33 characters the caller receives after the given position sequence.
  std::string CreditAfter(const std::string& position) const {
    std::string sent = machine.CallerReceived();
    size_t at = sent.find(position);
    if (at == std::string::npos) return "";
    return sent.substr(at + position.size(), 33);
  }
};

bool CentredWithBlanks(const std::string& text) {
  if (text.size() != 33 || text.find('\x1b') != std::string::npos) return false;
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  if (first == std::string::npos) return false;
  size_t words = last - first + 1;
  return first == (33 - words) / 2;
}

TEST_F(FlowTest, TitlePanelThenPressAnyKey) {
  Caller(true);
  machine.PressKey(kF8, 1);
  machine.Run(ZorbellaMain);
  std::string sent = machine.CallerReceived();

  EXPECT_NE(sent.find("\x1b[0;1;36m\x1b[16;19H"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[0;1;33m\x1b[17;5H"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[0;1;35m\x1b[18;5H"), std::string::npos);
  EXPECT_TRUE(CentredWithBlanks(CreditAfter("\x1b[17;5H"))) << CreditAfter("\x1b[17;5H");
  EXPECT_TRUE(CentredWithBlanks(CreditAfter("\x1b[18;5H"))) << CreditAfter("\x1b[18;5H");
  size_t version = sent.find("\x1b[0;1;35m\x1b[18;43H          Version 2.07");
  ASSERT_NE(version, std::string::npos);
  size_t press = sent.find(
      "\x1b[22;1H\x1b[1;33;40mPress \x1b[31many key\x1b[33m to continue\x1b[0m ", version);
  ASSERT_NE(press, std::string::npos);

  // F8 at the prompt sends the caller back.
  size_t back = sent.find("\x1b[0;1;31m\r\n\r\nReturning You To The BBS\r\n\x07", press);
  ASSERT_NE(back, std::string::npos);
  EXPECT_NE(sent.find("\x1b[0;1;33m\r\n\r\nReturning to Test BBS.\r\n", back), std::string::npos);

  // The sysop sees the same panel, scrolled up by the closing messages.
  int versionRow = RowWith("Version 2.07");
  ASSERT_NE(versionRow, 0);
  EXPECT_EQ(machine.Text(versionRow, 43, 22), "          Version 2.07");
  EXPECT_EQ(machine.Text(versionRow + 4, 1, 25), "Press any key to continue");
}

TEST_F(FlowTest, FirstVisitAndTheRulesPromptQuitAtOnce) {
  Caller(false);
  machine.WriteFile("ZORSCORE.DAT", "");
  machine.TypeKeys(" ");
  machine.TypeKeys("q\r", 1);
  machine.Run(ZorbellaMain);
  EXPECT_TRUE(machine.Ended());
  EXPECT_EQ(machine.Text(3, 1, 39), "This is your first visit to ZORBELLA!!!");
  EXPECT_EQ(machine.Text(6, 1, 24), "View the rules? [Y/N]: Q");
  EXPECT_EQ(RowWith("Returning to Test BBS."), 9);
  EXPECT_FALSE(machine.FileExists("PLAIN.BUL"));
  EXPECT_FALSE(machine.FileExists("ANSI.BUL"));
  EXPECT_EQ(machine.ReadFile("ZORSCORE.DAT"), "");
}

TEST_F(FlowTest, RulesPromptRepeatsUntilItsLetters) {
  Caller(false);
  machine.TypeKeys(" ");
  machine.TypeKeys("x\r\rq\r", 1);
  machine.Run(ZorbellaMain);
  EXPECT_EQ(machine.Text(6, 1, 25), "View the rules? [Y/N]: Q ");
  EXPECT_EQ(RowWith("Returning to Test BBS."), 9);
}

TEST_F(FlowTest, QuittingTheGameStillAsksForPlayerData) {
  Caller(false);
  machine.TypeKeys(" ");
  machine.TypeKeys("n\r", 1);
  machine.TypeKeys("p\r", 2);
  machine.TypeKeys("q\r", 3);
  machine.TypeKeys("n\r", 4);
  machine.Run(ZorbellaMain);
  EXPECT_NE(RowWith("View Player Data? [Y/N]: N"), 0);
  EXPECT_NE(RowWith("Returning to Test BBS."), 0);
  // The score file holds no records: no bulletin.
  EXPECT_FALSE(machine.FileExists("PLAIN.BUL"));
  EXPECT_FALSE(machine.FileExists("ANSI.BUL"));
}

TEST_F(FlowTest, DropFileIsLeftAsItWas) {
  Caller(false);
  std::string before = machine.ReadFile("DOOR.SYS");
  machine.TypeKeys(" ");
  machine.TypeKeys("q\r", 1);
  machine.Run(ZorbellaMain);
  EXPECT_EQ(machine.ReadFile("DOOR.SYS"), before);
}

TEST_F(FlowTest, FatalErrorReportsTheNumberToBothSidesAndLetsThePortGo) {
  StartRemote();
  pc::SetErrorHandler(FatalError);
  EXPECT_TRUE(RunDoor([] { pc::RaiseError(57); }));
  EXPECT_EQ(machine.CallerReceived(), "\r\n\r\nError in Module VANDOOR. Error # =  57\r\n\r\n");
  EXPECT_GE(machine.Elapsed(), 4);
  EXPECT_EQ(pc::inp(0x3F9), 0);        // interrupts off
  EXPECT_EQ(pc::inp(0x21) & 0x10, 0x10);  // IRQ 4 masked again
  EXPECT_EQ(pc::inp(0x3FC) & 0x03, 0x03);  // DTR and RTS still up
}

TEST_F(FlowTest, FatalErrorBeforeStartUpUsesItsOwnLineEnds) {
  pc::SetErrorHandler(FatalError);
  EXPECT_TRUE(RunDoor([] { pc::RaiseError(53); }));
  EXPECT_EQ(machine.Text(3, 1, 38), "Error in Module VANDOOR. Error # =  53");
}

// One score-file record of another player: 25 name bytes, then four 16-bit numbers.
std::string OtherPlayersRecord() {
  std::string record = "SOMEBODY ELSE";
  record.resize(25, ' ');
  for (int16_t value : {3, 2, 1, 99}) {
    record.push_back(static_cast<char>(value & 0xFF));
    record.push_back(static_cast<char>(value >> 8));
  }
  return record;
}

TEST_F(FlowTest, OnlyTheExactWordNoneMeansNoBulletin) {
  WriteConfig(".", "Test BBS", 0, "none", "NONE");
  std::vector<std::string> lines = DoorSysLines();
  lines[0] = "COM0:";
  WriteDoorSys(lines);
  machine.WriteFile("ZORSCORE.DAT", OtherPlayersRecord());
  machine.TypeKeys(" ");      // title
  machine.TypeKeys("n\r", 1);  // rules
  machine.TypeKeys(" ", 2);   // Top 5
  machine.TypeKeys("p\r", 3);  // play the first roll
  machine.TypeKeys("q\r", 4);  // quit the game
  machine.TypeKeys("n\r", 5);  // no player data
  machine.Run(ZorbellaMain);
  EXPECT_NE(RowWith("Returning to Test BBS."), 0);
  EXPECT_TRUE(machine.FileExists("none"));
  EXPECT_FALSE(machine.FileExists("NONE"));
  EXPECT_EQ(machine.ReadFile("ZORSCORE.DAT"), OtherPlayersRecord());
}

TEST_F(FlowTest, RemoteCallerQuitsAtTheRulesPrompt) {
  Caller(true);
  machine.CallerTypes(" ", 1);
  machine.CallerTypes("Q\r", 2);
  machine.Run(ZorbellaMain);
  std::string sent = machine.CallerReceived();
  size_t rules = sent.find("\x1b[6;1H\x1b[0;1;33mView the rules? [\x1b[0;1;31mY/N\x1b[0;1;33m]:  \b \b");
  ASSERT_NE(rules, std::string::npos);
  EXPECT_NE(sent.find("This is your first visit to ZORBELLA!!!"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[0;1;37mQ\r\n\x1b[0;1;33m\r\n\r\nReturning to Test BBS.\r\n", rules),
            std::string::npos);
  EXPECT_EQ(pc::inp(0x3F9), 0);
}

TEST_F(FlowTest, ConfigurationWithLineFeedsOnly) {
  machine.WriteFile("ZORBELL.CFG", ".\nLF BBS\n0\nNONE\nNONE\n");
  std::vector<std::string> lines = DoorSysLines();
  lines[0] = "COM0:";
  WriteDoorSys(lines, "\n");
  machine.TypeKeys(" ");
  machine.TypeKeys("q\r", 1);
  machine.Run(ZorbellaMain);
  EXPECT_EQ(DoorSession.BbsName, "LF BBS");
  EXPECT_EQ(standingsPaths.PlainBulletin, "NONE");
  EXPECT_EQ(standingsPaths.AnsiBulletin, "NONE");
  EXPECT_NE(RowWith("Returning to LF BBS."), 0);
}

// A caller whose drop-file name carries a terminal title sequence: neither he
// (name bar, standings) nor any BBS caller (both bulletins) receives it, while
// the score file keeps the name as it was stored.
TEST_F(FlowTest, AnEscapeSequenceInTheCallersNameReachesNoScreenAndNoBulletin) {
  const std::string evil = "EVIL\x1b]2;X\x07 GUY";
  Caller(true);
  std::vector<std::string> lines = DoorSysLines();
  lines[9] = evil;
  WriteDoorSys(lines);
  std::string record = evil;
  record.resize(25, ' ');
  for (int16_t value : {3, 2, 1, 99}) {
    record.push_back(static_cast<char>(value & 0xFF));
    record.push_back(static_cast<char>(value >> 8));
  }
  machine.WriteFile("ZORSCORE.DAT", record);
  machine.CallerTypes(" ", 1);    // title
  machine.CallerTypes("n\r", 2);  // rules
  machine.CallerTypes(" ", 3);    // Top 5
  machine.CallerTypes("p\r", 4);  // play the first roll
  machine.CallerTypes("q\r", 5);  // quit the game
  machine.CallerTypes("n\r", 6);  // no player data
  machine.Run(ZorbellaMain);

  std::string sent = machine.CallerReceived();
  EXPECT_NE(sent.find("Returning to Test BBS."), std::string::npos);
  EXPECT_EQ(sent.find("\x1b]"), std::string::npos);
  EXPECT_NE(sent.find(" Evil?]2;x? Guy "), std::string::npos) << "the name bar";
  EXPECT_NE(sent.find("EVIL?]2;X? GUY"), std::string::npos) << "the standings";
  for (const char* bulletin : {"PLAIN.BUL", "ANSI.BUL"}) {
    std::string text = machine.ReadFile(bulletin);
    EXPECT_EQ(text.find("\x1b]"), std::string::npos) << bulletin;
    EXPECT_EQ(text.find('\x07'), std::string::npos) << bulletin;
    EXPECT_NE(text.find("EVIL?]2;X? GUY"), std::string::npos) << bulletin;
  }
  EXPECT_EQ(machine.ReadFile("ZORSCORE.DAT"), record);
}

}  // namespace
