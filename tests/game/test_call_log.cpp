// The sysop's records of a call, run whole on the test machine: the call log's
// line for each way a call ends, the standings page named on ZORBELL.CFG's sixth
// line, and a score file that is no file on the disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "door/call_log.h"
#include "door/session.h"
#include "door/wait_seconds.h"
#include "game/zorbella.h"
#include "pc/hardware/machine.h"
#include "pc/services/machine_settings.h"
#include "pc/services/program.h"
#include "pc/host/sysop_notes.h"
#include "support/door_fixture.h"

namespace {

// One score-file record of another player.
std::string OtherPlayersRecord() {
  std::string record = "SOMEBODY ELSE";
  record.resize(25, ' ');
  for (int16_t value : {3, 2, 1, 99}) {
    record.push_back(static_cast<char>(value & 0xFF));
    record.push_back(static_cast<char>(value >> 8));
  }
  return record;
}

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, at)) parts.push_back(part);
  return parts;
}

class CallLogTest : public DoorFixture {
 protected:
  CallLogTest() {
    pc::SetMachineSettings({{"log", machine.Dir() + "/calls.log"}, {"wiring", "stdio,telnet"}});
    pc::TakeSysopNotes();
  }
  ~CallLogTest() override { pc::SetMachineSettings({}); }

  // A local login that quits at the rules prompt.
  void QuitAtTheRules(const std::string& config) {
    machine.WriteFile("ZORBELL.CFG", config);
    std::vector<std::string> lines = DoorSysLines();
    lines[0] = "COM0:";
    WriteDoorSys(lines);
    machine.TypeKeys(" ");
    machine.TypeKeys("q\r", 1);
    machine.Run(ZorbellaMain);
  }

  // A local login that plays a first roll, quits the game and leaves.
  void QuitAGame(const std::string& config) {
    machine.WriteFile("ZORBELL.CFG", config);
    std::vector<std::string> lines = DoorSysLines();
    lines[0] = "COM0:";
    WriteDoorSys(lines);
    machine.WriteFile("ZORSCORE.DAT", OtherPlayersRecord());
    machine.TypeKeys(" ");
    machine.TypeKeys("n\r", 1);
    machine.TypeKeys(" ", 2);
    machine.TypeKeys("p\r", 3);
    machine.TypeKeys("q\r", 4);
    machine.TypeKeys("n\r", 5);
    machine.Run(ZorbellaMain);
  }

  std::vector<std::string> LogLines() const { return Split(machine.ReadFile("calls.log"), '\n'); }
};

constexpr char kFiveLines[] = ".\r\nTest BBS\r\n0\r\nNONE\r\nNONE\r\n";

TEST_F(CallLogTest, ACallThatLeavesGetsOneLineOfTenFields) {
  QuitAtTheRules(kFiveLines);
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 1u) << machine.ReadFile("calls.log");
  std::vector<std::string> fields = Split(lines[0], '\t');
  ASSERT_EQ(fields.size(), 10u) << lines[0];
  EXPECT_EQ(fields[0].size(), 20u) << fields[0];  // 2026-12-25T03:00:00Z
  EXPECT_EQ(fields[0][10], 'T');
  EXPECT_EQ(fields[0].back(), 'Z');
  EXPECT_EQ(fields[2], "-");
  EXPECT_EQ(fields[3], DoorSession.FullName);
  EXPECT_EQ(fields[4], "stdio,telnet");
  EXPECT_EQ(fields[6], "0");
  EXPECT_EQ(fields[7], "-");
  EXPECT_EQ(fields[8], "0");
  EXPECT_EQ(fields[9], "left");
}

// Each way a call can end, as its last field names it.
struct EndCase {
  const char* name;
  void (*end)();
  int status;
  const char* how;
};

const EndCase kEnds[] = {
    {"SIGTERM", [] { pc::RequestTermination(); WaitSeconds(1); }, pc::kTerminatedStatus, "SIGTERM"},
    {"RunTimeError", [] { pc::RaiseError(57); }, 1, "run-time error 57"},
    {"NoteThenEnd", [] { NoteCallEnd("time limit"); pc::EndProgram(0); }, 0, "time limit"},
    {"Refused", [] { LogRefusal("board XYZ is not allowed"); pc::EndProgram(1); }, 1,
     "refused: board XYZ is not allowed"},
};

class CallEnds : public CallLogTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CallEnds, TheLastFieldSaysHowTheCallEnded) {
  StartLocal();
  pc::SetErrorHandler(FatalError);
  void (*end)() = GetParam().end;
  EXPECT_TRUE(RunDoor([end] {
    StartCallLog();
    end();
  }));
  EXPECT_EQ(machine.ExitStatus(), GetParam().status);
  std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 1u);
  std::vector<std::string> fields = Split(lines[0], '\t');
  ASSERT_EQ(fields.size(), 10u) << lines[0];
  EXPECT_EQ(fields[9], GetParam().how);
}

INSTANTIATE_TEST_SUITE_P(Log, CallEnds, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallLogTest, ARunTimeErrorsReportFollowsItsLineIndentedWhileTheCallerSeesOnlyTheNumber) {
  StartRemote();
  pc::SetErrorHandler(FatalError);
  EXPECT_TRUE(RunDoor([] {
    StartCallLog();
    pc::RaiseError(pc::kErrPermissionDenied, "ZORBULL.TXT: read-only for the door's user");
  }));
  EXPECT_EQ(machine.CallerReceived(), "\r\n\r\nError in Module VANDOOR. Error # =  70\r\n\r\n");
  EXPECT_NE(RowWith("ZORBULL.TXT: read-only for the door's user"), 0);
  std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_NE(lines[0].find("\trun-time error 70"), std::string::npos) << lines[0];
  std::string report;
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind("  ", 0), 0u) << lines[i];
    EXPECT_EQ(lines[i].find('\t'), std::string::npos) << lines[i];
    report += lines[i] + "\n";
  }
  EXPECT_NE(report.find("  Error in Module VANDOOR. Error # =  70\n"), std::string::npos) << report;
  EXPECT_NE(report.find("  ZORBULL.TXT: read-only for the door's user\n"), std::string::npos) << report;
}

TEST_F(CallLogTest, ControlCharactersInAFieldAreWrittenAsQuestionMarks) {
  StartLocal();
  DoorSession.FullName = "EVIL\tNAME\x1b[2J\r\n";
  DoorSession.BoardTag = "AB\x07";
  EXPECT_TRUE(RunDoor([] {
    StartCallLog();
    pc::EndProgram(0);
  }));
  std::vector<std::string> fields = Split(LogLines().at(0), '\t');
  ASSERT_EQ(fields.size(), 10u);
  EXPECT_EQ(fields[2], "AB?");
  EXPECT_EQ(fields[3], "EVIL?NAME?[2J??");
}

TEST_F(CallLogTest, AFinishedGamesOutcomeIsLogged) {
  StartLocal();
  EXPECT_TRUE(RunDoor([] {
    StartCallLog();
    NoteGamePlayed("won", 212, 180);
    NoteGamePlayed("tied", 90, 90);
    pc::EndProgram(0);
  }));
  std::vector<std::string> fields = Split(LogLines().at(0), '\t');
  ASSERT_EQ(fields.size(), 10u);
  EXPECT_EQ(fields[6], "2");
  EXPECT_EQ(fields[7], "won 212-180,tied 90-90");
}

TEST_F(CallLogTest, ALogThatCannotBeWrittenIsNotedForTheSysopAndTheCallEndsAsItWould) {
  pc::SetMachineSettings({{"log", machine.Dir() + "/no/such/dir/calls.log"}});
  QuitAtTheRules(kFiveLines);
  EXPECT_EQ(machine.ExitStatus(), 0);
  EXPECT_NE(RowWith("Returning to Test BBS."), 0);
  std::vector<std::string> notes = pc::TakeSysopNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("no/such/dir/calls.log could not be written"), std::string::npos) << notes[0];
}

TEST_F(CallLogTest, WithoutTheSettingNothingIsLogged) {
  pc::SetMachineSettings({});
  QuitAtTheRules(kFiveLines);
  EXPECT_FALSE(machine.FileExists("calls.log"));
}

// --- the standings page

TEST_F(CallLogTest, TheSixthLineNamesAPageWrittenWithTheBulletins) {
  QuitAGame(".\r\nTest <BBS>\r\n0\r\nNONE\r\nZORBULL.ANS\r\nZORBUL.HTM\r\n");
  EXPECT_NE(RowWith("Returning to Test <BBS>."), 0);
  ASSERT_TRUE(machine.FileExists("ZORBUL.HTM"));
  std::string page = machine.ReadFile("ZORBUL.HTM");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<p class=\"board\">Test &lt;BBS&gt;</p>"), std::string::npos) << page;
  EXPECT_NE(page.find(">SOMEBODY ELSE</td>"), std::string::npos) << page;
  EXPECT_TRUE(machine.FileExists("ZORBULL.ANS"));
}

TEST_F(CallLogTest, AFiveLineFileAndASixthLineOfNoneWriteNoPage) {
  QuitAGame(".\r\nTest BBS\r\n0\r\nNONE\r\nNONE\r\nNONE\r\n");
  EXPECT_NE(RowWith("Returning to Test BBS."), 0);
  EXPECT_FALSE(machine.FileExists("NONE"));
  EXPECT_EQ(standingsPaths.StandingsPage, "NONE");
}

TEST_F(CallLogTest, AFiveLineFileLeavesThePageUnset) {
  QuitAtTheRules(kFiveLines);
  EXPECT_EQ(standingsPaths.StandingsPage, "NONE");
}

// --- a score file that is no file on the disk

class ScoreFileKinds : public CallLogTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ScoreFileKinds, IsAStartUpErrorAndNoGame) {
  std::string score = machine.Dir() + "/ZORSCORE.DAT";
  if (std::string(GetParam()) == "fifo") {
    ASSERT_EQ(mkfifo(score.c_str(), 0644), 0);
  } else if (std::string(GetParam()) == "directory") {
    ASSERT_EQ(mkdir(score.c_str(), 0755), 0);
  } else {
    ASSERT_EQ(symlink(GetParam(), score.c_str()), 0);
  }
  QuitAtTheRules(kFiveLines);
  EXPECT_EQ(machine.ExitStatus(), 1);
  EXPECT_NE(RowWith("ZORSCORE.DAT Is Not A Regular File"), 0);
  EXPECT_EQ(RowWith("ZORBELLA"), 0);  // no welcome screen: no game began
  EXPECT_NE(machine.ReadFile("calls.log").find("\tstart-up failure: ZORSCORE.DAT Is Not A Regular File\n"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Log, ScoreFileKinds, ::testing::Values("/dev/zero", "/dev/null", "fifo", "directory"),
                         [](const auto& info) {
                           std::string name = info.param;
                           if (name == "directory") return std::string("Directory");
                           return name == "fifo" ? std::string("Fifo") : name == "/dev/zero" ? std::string("DevZero") : std::string("DevNull");
                         });

}  // namespace
