// The readers as values: a drop file, PCBOARD.DAT, ZORBELL.CFG or ZORHOST.CFG
// in, the call or configuration read (or the file and cause of the failure)
// out; no reader writes DoorSession, draws on the local screen, waits or ends
// the program. Start-up puts what they return in place (TakeCall).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/door_config.h"
#include "door/door_startup.h"
#include "door/drop_choice.h"
#include "door/host_config.h"
#include "door/pcboard_sys.h"
#include "door/session.h"
#include "pc/services/machine_settings.h"
#include "support/door_fixture.h"

namespace {

// Writes small drop files and configurations to a test machine, runs one reader inside RunDoor and
// compares the result it hands back. The reader's result goes into a local captured by reference,
// which is first given a different outcome, so that a reader that did nothing cannot pass. RunDoor
// is expected to give false, meaning that the code returned without ending the program.
// DoorSession must keep its defaults until TakeDoorConfig or TakeCall copies a result into it, and
// the tests at the end of that path check the copy.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A PCBOARD.SYS record of JANE DOE on COM2 at 9600, users-file record 1.
std::string PcbSysRecord() {
  // The record starts as 128 blanks, and replacements of equal length keep the offsets, counted
  // from 0, where they are.
  std::string record(128, ' ');
  record.replace(11, 1, "N");
  // The two speed fields differ on purpose: the expected ConnectSpeed is 9600, so a reader that
  // took the one at offset 13 would give 38400 and be caught.
  record.replace(13, 5, "38400");
  record.replace(18, 5, "9600 ");
  // Two-byte numbers go low byte first, and the high byte must be written as well: left blank
  // (32), it would add 32 * 256 = 8192, turning the 30 minutes below into 8222.
  record[23] = 1;
  record[24] = 0;
  record.replace(84, 8, "JANE DOE");
  record[109] = 30;
  record[110] = 0;
  record.replace(125, 1, "2");
  return record;
}

// One drop file and what reading it should give. When failedFile is set, the fields for the call
// are not compared, so those rows fill them with empty strings and zeros.
struct ReaderCase {
  const char* name;
  const char* file;      // written in the door's directory
  std::string text;      // its bytes; none written when empty, the fixture's DOOR.SYS for "DOOR.SYS"
  int16_t pcbMode;
  // What the reader returns: the caller's names, line and minutes, or the
  // failure's file.
  const char* fullName;
  const char* firstName;
  int16_t comPort;
  int32_t connectSpeed;
  int16_t minutes;
  int16_t node;
  const char* failedFile;  // empty when the read succeeds
};

class DropFileReaders : public DoorFixture, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(DropFileReaders, ReturnTheCallOrTheFailureAndWriteNothingElse) {
  const ReaderCase& c = GetParam();
  if (c.text == "DOOR.SYS") {
    WriteDoorSys(DoorSysLines());
  } else if (!c.text.empty()) {
    machine.WriteFile(c.file, c.text);
  }
  // The empty second field names no particular drop file, so the reader picks one itself; the last
  // field holds facts already known, empty unless filled below.
  DropFileSource source{".", "", c.pcbMode, {}};
  if (c.pcbMode == 1) source.Known.SysopName = "PAT PCB";
  DropFileRead read = DropFileRead::Failed("", ReadCause::kMissing);
  EXPECT_FALSE(RunDoor([&] { read = ReadDropFile(source); }));

  // Tests the first character: the empty literal "" begins with its terminating NUL, so it counts
  // as no failure expected.
  if (*c.failedFile) {
    ASSERT_FALSE(read);
    EXPECT_EQ(read.failure.File, c.failedFile);
    EXPECT_EQ(read.failure.Cause, ReadCause::kMissing);
  } else {
    ASSERT_TRUE(read);
    const CallData& call = read.value->call;
    EXPECT_EQ(call.FullName, c.fullName);
    EXPECT_EQ(call.FirstName, c.firstName);
    EXPECT_EQ(call.ComPort, c.comPort);
    EXPECT_EQ(call.ConnectSpeed, c.connectSpeed);
    EXPECT_EQ(call.MinutesAllowed, c.minutes);
    EXPECT_EQ(call.NodeNumber, c.node);
  }
  // These are the values DoorSession has before a call is put in place; a reader that stored the
  // name or port there as well would change them. A blank first row shows that nothing was drawn
  // there.
  EXPECT_EQ(DoorSession.FullName, "");
  EXPECT_EQ(DoorSession.ComPort, 0);
  EXPECT_EQ(DoorSession.LocalMode, 0);
  EXPECT_EQ(machine.Row(1), std::string(80, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropFileReaders,
    ::testing::Values(
        ReaderCase{"DoorSys", "DOOR.SYS", "DOOR.SYS", 0, "JOHN Q PUBLIC", "John", 1, 2400,
                   60, 0, ""},
        ReaderCase{"Door32Sys", "DOOR32.SYS",
                   Joined({"2", "5", "38400", "BBS", "1", "Real Name", "merlin", "10", "45", "1", "4"}), 0, "merlin",
                   "Merlin", 1, 38400, 45, 4, ""},
        ReaderCase{"Door32SysLocal", "DOOR32.SYS",
                   Joined({"0", "0", "0", "BBS", "1", "SYSOP", "", "10", "45", "1", "0"}), 0, "SYSOP", "Sysop", 0, 0,
                   45, 0, ""},
        ReaderCase{"PcboardSysOverPcboardDat", "PCBOARD.SYS", PcbSysRecord(), 1, "JANE DOE", "Jane", 2, 9600, 30, 0,
                   ""},
        ReaderCase{"NoTextDropFileNamesDoorSys", "DOOR.SYS", "", 0, "", "", 0, 0, 0, 0, "DOOR.SYS"},
        ReaderCase{"NoPcboardSys", "PCBOARD.SYS", "", 1, "", "", 0, 0, 0, 0, "PCBOARD.SYS"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DoorFixture, Door32SysReturnsItsLineAndDoorSysNone) {
  machine.WriteFile("DOOR32.SYS", Joined({"2", "7", "38400", "BBS", "1", "R", "A", "10", "45", "1", "4"}));
  DropFileRead read = DropFileRead::Failed("", ReadCause::kMissing);
  EXPECT_FALSE(RunDoor([&] { read = ReadDropFile({".", "", 0, {}}); }));
  ASSERT_TRUE(read);
  ASSERT_TRUE(read.value->door32.has_value());
  EXPECT_EQ(read.value->door32->commType, 2);
  EXPECT_EQ(read.value->door32->handle, 7);

  // DOOR32.SYS is still in the directory, so this read must follow the name it is given. It reuses
  // the same result, and door32 must be empty again afterwards.
  WriteDoorSys(DoorSysLines());
  EXPECT_FALSE(RunDoor([&] { read = ReadDropFile({".", "DOOR.SYS", 0, {}}); }));
  ASSERT_TRUE(read);
  EXPECT_EQ(read.value->call.FullName, "JOHN Q PUBLIC");
  EXPECT_FALSE(read.value->door32.has_value());
}

// What PCBOARD.DAT told is carried into the call PCBOARD.SYS gives: the sysop
// for a caller logged in as SYSOP, the users file and the node.
TEST_F(DoorFixture, PcboardSysKeepsWhatPcboardDatTold) {
  std::string record = PcbSysRecord();
  // Padded to the eight characters it replaces, so that the fields behind the name keep their
  // offsets.
  record.replace(84, 8, "SYSOP   ");
  machine.WriteFile("PCBOARD.SYS", record);
  DropFileSource source{".", "", 1, {}};
  source.Known.SysopName = "PAT PCB";
  // No such file is written, so the read has to succeed without the users file and still hand its
  // path on.
  source.Known.MainPath = "NOSUCH.USR";
  source.Known.NodeNumber = 3;
  DropFileRead read = DropFileRead::Failed("", ReadCause::kMissing);
  EXPECT_FALSE(RunDoor([&] { read = ReadDropFile(source); }));
  ASSERT_TRUE(read);
  // For SYSOP the first name is the sysop's whole name with one capital, not just its first word:
  // "PAT PCB" gives "Pat pcb".
  EXPECT_EQ(read.value->call.FirstName, "Pat pcb");
  EXPECT_EQ(read.value->call.SysopName, "PAT PCB");
  EXPECT_EQ(read.value->call.MainPath, "NOSUCH.USR");
  EXPECT_EQ(read.value->call.NodeNumber, 3);
}

struct DatCase {
  const char* name;
  std::string text;  // none written when empty
  // Compared only when read is false; the row that succeeds holds kMissing merely to fill the
  // field.
  ReadCause cause;
  bool read;
};

class PcboardDatReader : public DoorFixture, public ::testing::WithParamInterface<DatCase> {};

// A wrong version is the reader's failure now: nothing is shown and the
// program goes on, for start-up to say it.
TEST_P(PcboardDatReader, ReturnsTheFactsOrTheCause) {
  const DatCase& c = GetParam();
  if (!c.text.empty()) machine.WriteFile("PCBOARD.DAT", c.text);
  // The empty file name tells this starting value from a real failure: the case with no file also
  // expects kMissing, but with PCBOARD.DAT as the file.
  ReadResult<CallData> dat = ReadResult<CallData>::Failed("", ReadCause::kMissing);
  EXPECT_FALSE(RunDoor([&] { dat = ReadPcboardDat("."); }));
  EXPECT_EQ(static_cast<bool>(dat), c.read);
  if (c.read) {
    EXPECT_EQ(dat.value->SysopName, "PAT PCB");
    EXPECT_EQ(dat.value->MainPath, "USERS");
    EXPECT_EQ(dat.value->NodeNumber, 2);
  } else {
    EXPECT_EQ(dat.failure.File, "PCBOARD.DAT");
    EXPECT_EQ(dat.failure.Cause, c.cause);
  }
  EXPECT_EQ(RowWith("PCBOARD"), 0);
}

std::string PcboardDat(const std::string& version) {
  std::vector<std::string> lines(91, "x");
  lines[0] = version;
  lines[1] = "PAT PCB";
  lines[28] = "USERS";
  lines[89] = "-1";
  lines[90] = "2";
  return Joined(lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PcboardDatReader,
    ::testing::Values(DatCase{"Version14", PcboardDat("PCBoard Version 14.5"), ReadCause::kMissing, true},
                      DatCase{"Version15", PcboardDat("PCBoard Version 15.0"), ReadCause::kWrongVersion, false},
                      DatCase{"Missing", "", ReadCause::kMissing, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ZORBELL.CFG missing is a value too: no message, no 5-second wait, no end.
TEST_F(DoorFixture, AMissingConfigurationIsReturnedNotShown) {
  // Starts with kUnreadable so that the kMissing expected below can only come from the reader.
  ReadResult<DoorConfig> read = ReadResult<DoorConfig>::Failed("", ReadCause::kUnreadable);
  EXPECT_FALSE(RunDoor([&] { read = ReadDoorConfig("ZORBELL.CFG"); }));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.failure.File, "ZORBELL.CFG");
  EXPECT_EQ(read.failure.Cause, ReadCause::kMissing);
  EXPECT_EQ(RowWith("Could Not Read"), 0);
  // Measured on the test machine's clock; under one second leaves no room for the wait.
  EXPECT_LT(machine.Elapsed(), 1.0);
  EXPECT_EQ(DoorSession.LocalMode, 0);
}

TEST_F(DoorFixture, TheConfigurationReadLeavesDoorSessionToStartUp) {
  WriteConfig("C:\\BBS", "The Board", 1);
  ReadResult<DoorConfig> read = ReadResult<DoorConfig>::Failed("", ReadCause::kMissing);
  EXPECT_FALSE(RunDoor([&] { read = ReadDoorConfig("ZORBELL.CFG"); }));
  ASSERT_TRUE(read);
  EXPECT_EQ(read.value->DropPath, "C:\\BBS");
  EXPECT_EQ(DoorSession.DropPath, "");
  EXPECT_EQ(DoorSession.BbsName, "");
  // The checks before this call show the session still empty and those after it show it filled, so
  // the copying is done here and not by the reader.
  TakeDoorConfig(*read.value);
  EXPECT_EQ(DoorSession.DropPath, "C:\\BBS");
  EXPECT_EQ(DoorSession.BbsName, "The Board");
  EXPECT_EQ(DoorSession.PcbMode, 1);
}

// Clears the machine's settings before and after each test, since the drop-file setting would
// otherwise carry over into whichever test runs next.
class GivenDropFileReader : public DoorFixture {
 protected:
  GivenDropFileReader() { pc::SetMachineSettings({}); }
  ~GivenDropFileReader() override { pc::SetMachineSettings({}); }
};

// The drop file given with the machine's setting: its problem names it as given.
TEST_F(GivenDropFileReader, AProblemNamesThePathAsGiven) {
  machine.WriteFile("DORINFO1.DEF", "x");
  // With no setting there is no problem to report. DORINFO1.DEF exists but is of no kind the door
  // knows, while DOOR.SYS is not written, so the two paths give different causes.
  struct Case {
    std::string path;
    bool problem;
    ReadCause cause;
  } cases[] = {{"", false, ReadCause::kMissing},
               {machine.Dir() + "/DORINFO1.DEF", true, ReadCause::kUnknownKind},
               {machine.Dir() + "/DOOR.SYS", true, ReadCause::kMissing}};
  for (const Case& c : cases) {
    pc::SetMachineSettings(c.path.empty() ? pc::MachineSettingTable{} : pc::MachineSettingTable{{"drop-file", c.path}});
    std::optional<ReadFailure> problem;
    EXPECT_FALSE(RunDoor([&] {
      DoorConfig config;
      // Moves the setting into config.Given, which the next call examines; the order matters
      // because config starts out empty.
      TakeGivenDropFile(config);
      problem = GivenDropFileProblem(config.Given);
    }));
    ASSERT_EQ(problem.has_value(), c.problem) << c.path;
    if (!c.problem) continue;
    EXPECT_EQ(problem->File, c.path);
    EXPECT_EQ(problem->Cause, c.cause) << c.path;
  }
}

TEST_F(DoorFixture, HostConfigurationFailuresSayTheirCause) {
  struct Case {
    std::string text;  // none written when empty
    ReadCause cause;
    std::string detail;
  } cases[] = {{"", ReadCause::kMissing, "cannot read ZORHOST.CFG"},
               {"ABC - 30 A\r\nNODES 0\r\n", ReadCause::kBadLine, "line 2: NODES takes one number from 1 to 32767"}};
  // The case with no file must stay first: the cases share one directory, and a file written by an
  // earlier one would still be there.
  for (const Case& c : cases) {
    if (!c.text.empty()) machine.WriteFile("ZORHOST.CFG", c.text);
    // Starts as a success, so the failure asserted below has to come from ReadHostConfig.
    ReadResult<HostConfigData> read = ReadResult<HostConfigData>::Read({});
    EXPECT_FALSE(RunDoor([&] { read = ReadHostConfig("ZORHOST.CFG"); }));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.failure.File, "ZORHOST.CFG");
    EXPECT_EQ(read.failure.Cause, c.cause);
    EXPECT_EQ(read.failure.Detail, c.detail);
  }
  // Replaces the bad file left by the loop. The board's name is the rest of its line, blanks
  // included.
  machine.WriteFile("ZORHOST.CFG", "ABC - 30 The A Board\r\nNODES 4\r\n");
  ReadResult<HostConfigData> read = ReadResult<HostConfigData>::Failed("", ReadCause::kMissing);
  EXPECT_FALSE(RunDoor([&] { read = ReadHostConfig("ZORHOST.CFG"); }));
  ASSERT_TRUE(read);
  EXPECT_EQ(read.value->Nodes, 4);
  ASSERT_EQ(read.value->Boards.size(), 1u);
  EXPECT_EQ(read.value->Boards[0].Name, "The A Board");
}

// Start-up's one place: the call's fields, and LocalMode from its port.
TEST_F(DoorFixture, TakeCallPutsTheCallInPlace) {
  // DoorSession is kept from one turn to the next: port 0 sets LocalMode to 1 and port 1 must set
  // it back to 0. Only 0 is local, so -1 gives 0 as well.
  for (int16_t port : {0, 1, 2, -1}) {
    CallData call;
    call.FullName = "JOHN Q PUBLIC";
    call.ComPort = port;
    call.MinutesAllowed = 12;
    TakeCall(call);
    EXPECT_EQ(DoorSession.FullName, "JOHN Q PUBLIC");
    EXPECT_EQ(DoorSession.MinutesAllowed, 12);
    EXPECT_EQ(DoorSession.LocalMode, port == 0 ? 1 : 0) << port;
  }
}

}  // namespace
