// The drop files: DOOR.SYS, and PCBOARD.DAT, PCBOARD.SYS with the users file.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "door/console/output.h"
#include "door/door_startup.h"
#include "door/pcboard_sys.h"
#include "door/session.h"
#include "game/zorbella.h"
#include "pc/services/program.h"
#include "support/door_fixture.h"

namespace {

void Put(std::string& record, size_t offset, const std::string& text) {
  record.replace(offset, text.size(), text);
}

void PutInt(std::string& record, size_t offset, int16_t value) {
  record[offset] = static_cast<char>(static_cast<uint16_t>(value) & 0xFF);
  record[offset + 1] = static_cast<char>(static_cast<uint16_t>(value) >> 8);
}

std::string Padded(const std::string& text, size_t width) {
  std::string padded = text;
  padded.resize(width, ' ');
  return padded;
}

// A PCBOARD.SYS record: a remote ANSI caller on COM1, users-file record 2.
std::string PcbSys(const std::string& name = "JOHN Q PUBLIC", const std::string& connect = "9600 ",
                   int16_t userRecord = 2) {
  std::string record(128, ' ');
  Put(record, 11, "Y");
  Put(record, 13, "19200");
  Put(record, 18, connect);
  PutInt(record, 23, userRecord);
  Put(record, 40, Padded("SECRET", 12));
  Put(record, 84, Padded(name, 25));
  PutInt(record, 109, 45);
  Put(record, 125, "1");
  return record;
}

std::string UserRecord(const std::string& city, const std::string& lastOn, int16_t calls) {
  std::string record(400, ' ');
  Put(record, 25, Padded(city, 24));
  Put(record, 61, Padded("555-0001", 13));
  Put(record, 74, Padded("555-0002", 13));
  Put(record, 87, lastOn);
  record[107] = static_cast<char>(110);
  PutInt(record, 108, calls);
  record[110] = static_cast<char>(24);
  PutInt(record, 111, 12);
  PutInt(record, 113, 34);
  Put(record, 185, "991231");
  return record;
}

// 91 lines of PCBOARD.DAT; line numbers from 1.
std::vector<std::string> PcbDat(const std::string& version = "PCBoard Version 14.5") {
  std::vector<std::string> lines(91, "x");
  lines[0] = version;
  lines[1] = "FRED SMITH";
  lines[28] = "USERS";
  lines[89] = "-1";
  lines[90] = "2";
  return lines;
}

std::string Joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

class DropFileTest : public DoorFixture {
 protected:
  DropFileTest() {
    DoorSession.DropPath = ".";
    DoorSession.LocalMode = 1;
    BindLocalFlag(&DoorSession.LocalMode);
    DoorSession.CrLf = "\r\n";
    pc::SetErrorHandler(FatalError);
  }

  // Runs ReadPcboardDat (PCBoard only; its failure ends start-up) and
  // ReadDropFile, and puts the call read into DoorSession as start-up does;
  // result 0 when the drop file was read, 1 when not. False when the program
  // ended.
  bool Read(int16_t pcbMode, int16_t& result) {
    DoorSession.PcbMode = pcbMode;
    result = -1;
    return !RunDoor([&] {
      DropFileSource source = SessionDropFileSource();
      if (pcbMode == 1) {
        ReadResult<CallData> dat = ReadPcboardDat(source.DropPath);
        if (!dat) EndOnReadFailure(dat.failure);
        source.Known = *dat.value;
      }
      DropFileRead read = ReadDropFile(source);
      if (read) TakeDropCall(*read.value);
      result = read ? 0 : 1;
    });
  }

  void ExpectInputPastEnd() {
    EXPECT_NE(RowWith("Error in Module VANDOOR. Error # =  62"), 0);
  }
};

// --- DOOR.SYS

struct DoorSysCase {
  const char* name;
  std::vector<std::pair<int, std::string>> lines;  // line number (from 1), text
  std::function<void(const DoorSessionData&)> check;
};

class DoorSysFields : public DropFileTest, public ::testing::WithParamInterface<DoorSysCase> {};

TEST_P(DoorSysFields, ReadAsTheirConversionsSay) {
  std::vector<std::string> lines = DoorSysLines();
  for (const auto& [number, text] : GetParam().lines) lines[number - 1] = text;
  WriteDoorSys(lines);
  int16_t result = -1;
  ASSERT_TRUE(Read(0, result));
  EXPECT_EQ(result, 0);
  GetParam().check(DoorSession);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorSysFields,
    ::testing::Values(
        DoorSysCase{"Defaults", {},
                    [](const DoorSessionData& s) {
                      EXPECT_EQ(s.ComPort, 1);
                      EXPECT_EQ(s.LocalMode, 0);
                      EXPECT_EQ(s.ConnectSpeed, 2400);
                      EXPECT_EQ(s.PortSpeed, 2400);
                      EXPECT_EQ(s.FullName, "JOHN Q PUBLIC");
                      EXPECT_EQ(s.FirstName, "John");
                      EXPECT_EQ(s.LastName, "Q public");
                      EXPECT_EQ(s.City, "SPRINGFIELD");
                      EXPECT_EQ(s.HomePhone, "555-1234");
                      EXPECT_EQ(s.BusinessPhone, "555-9876");
                      EXPECT_EQ(s.Password, "SECRET");
                      EXPECT_EQ(s.SecurityLevel, 20);
                      EXPECT_EQ(s.TimesOn, 42);
                      EXPECT_EQ(s.LastDateOn, "12/01/26");
                      EXPECT_EQ(s.MinutesAllowed, 60);
                      EXPECT_EQ(s.AnsiMode, 1);
                      EXPECT_EQ(s.PageLength, 23);
                      EXPECT_EQ(s.ExpireDate, "12/31/99");
                      EXPECT_EQ(s.Uploads, 5);
                      EXPECT_EQ(s.Downloads, 7);
                      EXPECT_EQ(s.MainPath, ".");
                      EXPECT_EQ(s.SysopName, "FRED SMITH");
                      EXPECT_EQ(s.NodeNumber, 0);  // no DUMMYLOK.DAT
                    }},
        DoorSysCase{"Com0IsALocalLogin", {{1, "COM0:"}},
                    [](const DoorSessionData& s) {
                      EXPECT_EQ(s.ComPort, 0);
                      EXPECT_EQ(s.LocalMode, 1);
                    }},
        DoorSysCase{"Com2", {{1, "COM2:"}}, [](const DoorSessionData& s) { EXPECT_EQ(s.ComPort, 2); }},
        DoorSysCase{"ShortPortLineIsLocal", {{1, "CO"}},
                    [](const DoorSessionData& s) { EXPECT_EQ(s.LocalMode, 1); }},
        DoorSysCase{"LockedPortSpeed", {{5, "Y"}},
                    [](const DoorSessionData& s) { EXPECT_EQ(s.PortSpeed, 19200); }},
        DoorSysCase{"GivenPortSpeed", {{5, "38400"}},
                    [](const DoorSessionData& s) { EXPECT_EQ(s.PortSpeed, 38400); }},
        DoorSysCase{"GraphicsInSmallLetters", {{20, "gr"}},
                    [](const DoorSessionData& s) { EXPECT_EQ(s.AnsiMode, 0); }},
        DoorSysCase{"GraphicsNG", {{20, "NG"}},
                    [](const DoorSessionData& s) { EXPECT_EQ(s.AnsiMode, 0); }},
        DoorSysCase{"Graphics7E", {{20, "7E"}},
                    [](const DoorSessionData& s) { EXPECT_EQ(s.AnsiMode, 0); }},
        DoorSysCase{"PasswordWithFinalNul", {{14, std::string("PASS  \0", 7)}},
                    [](const DoorSessionData& s) { EXPECT_EQ(s.Password, "PASS"); }},
        DoorSysCase{"OneWordName", {{10, "MERLIN"}},
                    [](const DoorSessionData& s) {
                      EXPECT_EQ(s.FirstName, "Merlin");
                      EXPECT_EQ(s.LastName, "");
                    }},
        DoorSysCase{"SysopIsCalledByName", {{10, "SYSOP"}, {35, std::string("FRED SMITH \0", 12)}},
                    [](const DoorSessionData& s) {
                      EXPECT_EQ(s.FirstName, "Fred smith");
                      EXPECT_EQ(s.LastName, "");
                    }},
        DoorSysCase{"MinutesAsAWordAreZero", {{19, "plenty"}},
                    [](const DoorSessionData& s) { EXPECT_EQ(s.MinutesAllowed, 0); }},
        DoorSysCase{"MinutesBeyondTheFieldAreHeld", {{19, "99999"}},
                    [](const DoorSessionData& s) { EXPECT_EQ(s.MinutesAllowed, 32767); }},
        DoorSysCase{"LeadingBlanksAndDecimals", {{19, "  12.6 min"}, {15, "-3"}},
                    [](const DoorSessionData& s) {
                      EXPECT_EQ(s.MinutesAllowed, 13);
                      EXPECT_EQ(s.SecurityLevel, -3);
                    }},
        DoorSysCase{"ZeroWithAHugeExponent", {{19, "0E400"}, {15, "-0D999"}},
                    [](const DoorSessionData& s) {
                      EXPECT_EQ(s.MinutesAllowed, 0);
                      EXPECT_EQ(s.SecurityLevel, 0);
                    }},
        DoorSysCase{"CallsBeyond32Bits", {{16, "3000000000"}},
                    [](const DoorSessionData& s) { EXPECT_EQ(s.TimesOn, 2147483647); }},
        DoorSysCase{"LongLinesOfAnyBytes", {{11, std::string(5000, '\xff')}, {2, std::string(300, '9')}},
                    [](const DoorSessionData& s) {
                      EXPECT_EQ(s.City.size(), 5000u);
                      EXPECT_EQ(s.ConnectSpeed, 2147483647);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DropFileTest, NodeStaysOnlyWithTheLockMarker) {
  std::vector<std::string> lines = DoorSysLines();
  lines[3] = "3";
  WriteDoorSys(lines);
  machine.WriteFile("DUMMYLOK.DAT", "");
  int16_t result = -1;
  ASSERT_TRUE(Read(0, result));
  EXPECT_EQ(DoorSession.NodeNumber, 3);
}

TEST_F(DropFileTest, LineFeedOnlyFileReadsTheSame) {
  WriteDoorSys(DoorSysLines(), "\n");
  int16_t result = -1;
  ASSERT_TRUE(Read(0, result));
  EXPECT_EQ(DoorSession.FullName, "JOHN Q PUBLIC");
  EXPECT_EQ(DoorSession.SysopName, "FRED SMITH");
  EXPECT_EQ(DoorSession.AnsiMode, 1);
  EXPECT_EQ(DoorSession.MinutesAllowed, 60);
}

TEST_F(DropFileTest, ShortDoorSysIsInputPastTheEnd) {
  std::vector<std::string> lines = DoorSysLines();
  lines.resize(34);
  WriteDoorSys(lines);
  int16_t result = -1;
  EXPECT_FALSE(Read(0, result));
  ExpectInputPastEnd();
}

TEST_F(DropFileTest, MissingDoorSysFails) {
  int16_t result = -1;
  ASSERT_TRUE(Read(0, result));
  EXPECT_EQ(result, 1);
}

// --- PCBoard

class PcboardTest : public DropFileTest {
 protected:
  void WriteAll(const std::string& sys = PcbSys()) {
    machine.WriteFile("PCBOARD.DAT", Joined(PcbDat()));
    machine.WriteFile("PCBOARD.SYS", sys);
    machine.WriteFile("USERS", UserRecord("ELSEWHERE", "000101", 1) +
                                   UserRecord("SPRINGFIELD", "930415", 77));
  }
};

TEST_F(PcboardTest, FieldsFromAllThreeFiles) {
  WriteAll();
  int16_t result = -1;
  ASSERT_TRUE(Read(1, result));
  EXPECT_EQ(result, 0);
  const DoorSessionData& s = DoorSession;
  EXPECT_EQ(s.SysopName, "FRED SMITH");
  EXPECT_EQ(s.MainPath, "USERS");
  EXPECT_EQ(s.NodeNumber, 2);
  EXPECT_EQ(s.ComPort, 1);
  EXPECT_EQ(s.LocalMode, 0);
  EXPECT_EQ(s.ConnectSpeed, 9600);
  EXPECT_EQ(s.PortSpeed, 19200);
  EXPECT_EQ(s.AnsiMode, 1);
  EXPECT_EQ(s.MinutesAllowed, 45);
  EXPECT_EQ(s.Password, "SECRET");
  EXPECT_EQ(s.FullName, "JOHN Q PUBLIC");
  EXPECT_EQ(s.FirstName, "John");
  EXPECT_EQ(s.LastName, "Q public");
  EXPECT_EQ(s.City, "SPRINGFIELD");
  EXPECT_EQ(s.BusinessPhone, "555-0001");
  EXPECT_EQ(s.HomePhone, "555-0002");
  EXPECT_EQ(s.LastDateOn, "04/15/93");
  EXPECT_EQ(s.ExpireDate, "12/31/99");
  EXPECT_EQ(s.SecurityLevel, 110);
  EXPECT_EQ(s.TimesOn, 77);
  EXPECT_EQ(s.PageLength, 24);
  EXPECT_EQ(s.Uploads, 12);
  EXPECT_EQ(s.Downloads, 34);
}

TEST_F(PcboardTest, LocalConnectOverridesThePortDigit) {
  WriteAll(PcbSys("JOHN Q PUBLIC", "Local"));
  int16_t result = -1;
  ASSERT_TRUE(Read(1, result));
  EXPECT_EQ(DoorSession.ComPort, 0);
  EXPECT_EQ(DoorSession.ConnectSpeed, 2400);
  EXPECT_EQ(DoorSession.LocalMode, 1);
}

TEST_F(PcboardTest, SysopTakesTheNameFromPcboardDat) {
  WriteAll(PcbSys("SYSOP"));
  int16_t result = -1;
  ASSERT_TRUE(Read(1, result));
  EXPECT_EQ(DoorSession.FirstName, "Fred smith");
}

// A record number outside the users file leaves the caller's details empty,
// never someone else's record.
class UserRecordOutside : public PcboardTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(UserRecordOutside, LeavesTheDetailsEmpty) {
  WriteAll(PcbSys("JOHN Q PUBLIC", "9600 ", GetParam()));
  int16_t result = -1;
  ASSERT_TRUE(Read(1, result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(DoorSession.City, "");
  EXPECT_EQ(DoorSession.TimesOn, 0);
  EXPECT_EQ(DoorSession.PageLength, 0);
  EXPECT_EQ(DoorSession.FullName, "JOHN Q PUBLIC");
}

INSTANTIATE_TEST_SUITE_P(Numbers, UserRecordOutside, ::testing::Values(0, -1, 3, 32767));

TEST_F(PcboardTest, PartialLastRecordIsOutsideTheFile) {
  WriteAll();
  machine.WriteFile("USERS", UserRecord("ELSEWHERE", "000101", 1) + std::string(399, ' '));
  int16_t result = -1;
  ASSERT_TRUE(Read(1, result));
  EXPECT_EQ(DoorSession.City, "");
}

TEST_F(PcboardTest, MissingUsersFileIsNoError) {
  WriteAll();
  std::vector<std::string> dat = PcbDat();
  dat[28] = "NOSUCH.USR";
  machine.WriteFile("PCBOARD.DAT", Joined(dat));
  int16_t result = -1;
  ASSERT_TRUE(Read(1, result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(DoorSession.PageLength, 0);
  EXPECT_EQ(DoorSession.City, "");
}

TEST_F(PcboardTest, NodeZeroLeavesLine91Unread) {
  WriteAll();
  std::vector<std::string> dat = PcbDat();
  dat[89] = "0";
  dat.resize(90);
  machine.WriteFile("PCBOARD.DAT", Joined(dat, "\n"));
  int16_t result = -1;
  ASSERT_TRUE(Read(1, result));
  EXPECT_EQ(DoorSession.NodeNumber, 0);
}

TEST_F(PcboardTest, WrongVersionEndsTheProgram) {
  WriteAll();
  machine.WriteFile("PCBOARD.DAT", Joined(PcbDat("PCBoard Version 15.0")));
  int16_t result = -1;
  EXPECT_FALSE(Read(1, result));
  EXPECT_NE(RowWith("Wrong Version Of PCBOARD.DAT!"), 0);
}

TEST_F(PcboardTest, ShortPcboardDatIsInputPastTheEnd) {
  WriteAll();
  std::vector<std::string> dat = PcbDat();
  dat.resize(50);
  machine.WriteFile("PCBOARD.DAT", Joined(dat));
  int16_t result = -1;
  EXPECT_FALSE(Read(1, result));
  ExpectInputPastEnd();
}

TEST_F(PcboardTest, ShortPcboardSysIsInputPastTheEnd) {
  WriteAll(PcbSys().substr(0, 100));
  int16_t result = -1;
  EXPECT_FALSE(Read(1, result));
  ExpectInputPastEnd();
}

TEST_F(PcboardTest, DropFilesAreLeftAsTheyWere) {
  WriteAll();
  std::string before = machine.ReadFile("PCBOARD.SYS");
  int16_t result = -1;
  ASSERT_TRUE(Read(1, result));
  EXPECT_EQ(machine.ReadFile("PCBOARD.SYS"), before);
}

}  // namespace
