// The sysop's records of a call, run whole on the test machine: the call log's
// line for each way a call ends, the standings page named on ZORBELL.CFG's sixth
// line, and a score file that is no file on the disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "door/call_log.h"
#include "door/session.h"
#include "door/wait_seconds.h"
#include "game/zorbella.h"
#include "pc/machine/machine.h"
#include "pc/services/machine_settings.h"
#include "pc/services/program.h"
#include "pc/services/sysop_notes.h"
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

  // The log's lines but the notes (of the screen files this machine has none of).
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : Split(machine.ReadFile("calls.log"), '\n'))
      if (line.find("\tscreen file ") == std::string::npos) lines.push_back(line);
    return lines;
  }
};

constexpr char kFiveLines[] = ".\r\nTest BBS\r\n0\r\nNONE\r\nNONE\r\n";

TEST_F(CallLogTest, ACallThatLeavesGetsAStartLineAndACallLine) {
  QuitAtTheRules(kFiveLines);
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 2u) << machine.ReadFile("calls.log");
  std::vector<std::string> start = Split(lines[0], '\t');
  ASSERT_EQ(start.size(), 8u) << lines[0];
  EXPECT_EQ(start[3], "start");
  EXPECT_EQ(start[4], DoorSession.FullName);
  EXPECT_EQ(start[5], "-");  // a local login has no address
  EXPECT_EQ(start[6], "stdio,telnet");
  std::vector<std::string> fields = Split(lines[1], '\t');
  ASSERT_EQ(fields.size(), 12u) << lines[1];
  for (const auto& line : {start, fields}) {
    EXPECT_EQ(line[0].size(), 20u) << line[0];  // 2026-12-25T03:00:00Z
    EXPECT_EQ(line[0][10], 'T');
    EXPECT_EQ(line[0].back(), 'Z');
    EXPECT_EQ(line[2], "-");
  }
  EXPECT_EQ(fields[3], "call");
  EXPECT_EQ(fields[4], DoorSession.FullName);
  EXPECT_EQ(fields[5], "-");
  EXPECT_EQ(fields[6], "stdio,telnet");
  EXPECT_EQ(fields[8], "0");
  EXPECT_EQ(fields[9], "-");
  EXPECT_EQ(fields[10].find_first_not_of("0123456789"), std::string::npos) << fields[10];  // seconds
  EXPECT_EQ(fields[11], "left");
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
  ASSERT_EQ(fields.size(), 12u) << lines[0];
  EXPECT_EQ(fields[3], "call");
  EXPECT_EQ(fields[11], GetParam().how);
}

INSTANTIATE_TEST_SUITE_P(Log, CallEnds, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines other than a call's end: each has the six leading fields and its event.
TEST_F(CallLogTest, EveryEventHasTheSameLeadingFieldsAndItsEventWord) {
  StartLocal();
  DoorSession.BoardTag = "AB1";
  EXPECT_TRUE(RunDoor([] {
    StartCallLog();
    LogSysopAttached();
    LogSysopKey("F8");
    LogSysopDetached();
    LogNote("ZORWELC not found");
    LogRefusal("Access denied (\"[AB1]Joe\": wrong secret)");
    pc::EndProgram(1);
  }));
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 5u) << machine.ReadFile("calls.log");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"attach", "console"}, {"sysop-key", "F8"}, {"detach", "console"}, {"note", "ZORWELC not found"},
      {"refused", "Access denied (\"[AB1]Joe\": wrong secret)"}};
  for (size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> fields = Split(lines[i], '\t');
    ASSERT_EQ(fields.size(), 7u) << lines[i];
    EXPECT_EQ(fields[1], std::to_string(DoorSession.NodeNumber));
    EXPECT_EQ(fields[2], "AB1");
    EXPECT_EQ(fields[3], expected[i].first);
    EXPECT_EQ(fields[4], DoorSession.FullName);
    EXPECT_EQ(fields[6], expected[i].second);
  }
}

TEST_F(CallLogTest, AStartUpFailureIsAFailedLineWithItsMessageAndCause) {
  machine.WriteFile("ZORBELL.CFG", kFiveLines);
  std::filesystem::remove(machine.Dir() + "/DOOR.SYS");
  machine.Run(ZorbellaMain);
  EXPECT_EQ(machine.ExitStatus(), 1);
  std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 1u);
  std::vector<std::string> fields = Split(lines[0], '\t');
  ASSERT_EQ(fields.size(), 8u) << lines[0];
  EXPECT_EQ(fields[3], "failed");
  EXPECT_EQ(fields[6], "Could Not Read DOOR.SYS");
  EXPECT_EQ(fields[7], "no readable DOOR.SYS in the drop-file directory .");
}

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
  EXPECT_NE(lines[0].find("\tcall\t"), std::string::npos) << lines[0];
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
  ASSERT_EQ(fields.size(), 12u);
  EXPECT_EQ(fields[2], "AB?");
  EXPECT_EQ(fields[4], "EVIL?NAME?[2J??");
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
  ASSERT_EQ(fields.size(), 12u);
  EXPECT_EQ(fields[8], "2");
  EXPECT_EQ(fields[9], "won 212-180,tied 90-90");
}

TEST_F(CallLogTest, ALogThatCannotBeWrittenIsNotedForTheSysopAndTheCallEndsAsItWould) {
  pc::SetMachineSettings({{"log", machine.Dir() + "/no/such/dir/calls.log"}});
  QuitAtTheRules(kFiveLines);
  EXPECT_EQ(machine.ExitStatus(), 0);
  EXPECT_NE(RowWith("Returning to Test BBS."), 0);
  std::vector<std::string> notes;  // but those of the screen files this machine has none of
  for (const std::string& note : pc::TakeSysopNotes())
    if (note.rfind("screen file ", 0) != 0) notes.push_back(note);
  ASSERT_EQ(notes.size(), 1u) << "once, for all the lines it could not write";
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
  EXPECT_NE(machine.ReadFile("calls.log")
                .find("\tfailed\t" + DoorSession.FullName + "\t-\tZORSCORE.DAT Is Not A Regular File\tZORSCORE.DAT: "
                      "a device, a pipe or a link to one\n"),
            std::string::npos)
      << machine.ReadFile("calls.log");
}

INSTANTIATE_TEST_SUITE_P(Log, ScoreFileKinds, ::testing::Values("/dev/zero", "/dev/null", "fifo", "directory"),
                         [](const auto& info) {
                           std::string name = info.param;
                           if (name == "directory") return std::string("Directory");
                           return name == "fifo" ? std::string("Fifo") : name == "/dev/zero" ? std::string("DevZero") : std::string("DevNull");
                         });

}  // namespace
