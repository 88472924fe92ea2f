// ZORSCORE.DAT: the record's bytes, finding the caller, appending and rewriting.
#include <filesystem>
#include <ostream>
#include <string>

#include "pc/services/program.h"
#include "records/scorefile.h"
#include "records_fixture.h"

namespace {

using ScoreFileTest = RecordsTest;

// What the game's end leaves in recordBuffer before SavePlayer.
void FillBuffer(const std::string& name, int16_t won, int16_t lost, int16_t tied, int16_t hiScore) {
  recordBuffer = PlayerRecord{FixedName(name), won, lost, tied, hiScore};
}

TEST_F(ScoreFileTest, FirstGameOfTheFirstCallerCreatesTheFileAndWritesRecordOne) {
  LoadPlayer();
  EXPECT_TRUE(machine.FileExists("ZORSCORE.DAT"));
  EXPECT_EQ(ScoreFile(), "");
  EXPECT_EQ(recordCount, 0);
  EXPECT_EQ(callerRecordNo, 0);

  FillBuffer("JOHN DOE", 1, 0, 0, 312);
  SavePlayer();
  EXPECT_EQ(recordCount, 1);
  EXPECT_EQ(ScoreFile(), std::string("JOHN DOE                 \x01\x00\x00\x00\x00\x00\x38\x01", 33));
}

TEST_F(ScoreFileTest, RecordBytesAreLittleEndianWithTheNameCutTo25) {
  FillBuffer("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 258, -2, 32767, -32768);
  SavePlayer();
  EXPECT_EQ(ScoreFile(), std::string("ABCDEFGHIJKLMNOPQRSTUVWXY\x02\x01\xfe\xff\xff\x7f\x00\x80", 33));

  LoadAllPlayers();
  ASSERT_EQ(recordCount, 1);
  EXPECT_EQ(PlayerTable[0].name, "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(PlayerTable[0].won, 258);
  EXPECT_EQ(PlayerTable[0].lost, -2);
  EXPECT_EQ(PlayerTable[0].tied, 32767);
  EXPECT_EQ(PlayerTable[0].hiScore, -32768);
}

TEST_F(ScoreFileTest, PartialTrailingRecordIsNotCountedAndTheNextAppendOverwritesIt) {
  std::string two = RecordBytes("ANN", 1, 2, 3, 100) + RecordBytes("BOB", 4, 5, 6, 200);
  WriteScoreFile(two + "\xde\xad\xbe\xef");  // 70 bytes

  LoadPlayer();
  EXPECT_EQ(recordCount, 2);
  EXPECT_EQ(callerRecordNo, 0);

  FillBuffer("JOHN DOE", 0, 1, 0, 90);
  SavePlayer();
  EXPECT_EQ(recordCount, 3);
  EXPECT_EQ(ScoreFile(), two + RecordBytes("JOHN DOE", 0, 1, 0, 90));
}

struct NameCase {
  const char* caller;
  const char* stored;
  bool matches;
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << "caller \"" << c.caller << "\", record \"" << c.stored << "\"";
}

class NameMatchTest : public RecordsTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameMatchTest, CallerFindsHisRecordByExactName) {
  WriteScoreFile(RecordBytes("ANN", 1, 1, 1, 10) + RecordBytes(GetParam().stored, 7, 8, 9, 321));
  DoorSession.FullName = GetParam().caller;
  LoadPlayer();
  EXPECT_EQ(recordCount, 2);
  if (GetParam().matches) {
    EXPECT_EQ(callerRecordNo, 2);
    EXPECT_EQ(CallerStats.won, 7);
    EXPECT_EQ(CallerStats.lost, 8);
    EXPECT_EQ(CallerStats.tied, 9);
    EXPECT_EQ(CallerStats.hiScore, 321);
  } else {
    EXPECT_EQ(callerRecordNo, 0);
    EXPECT_EQ(CallerStats.won, 0);
    EXPECT_EQ(CallerStats.hiScore, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameMatchTest,
    ::testing::Values(NameCase{"JOHN DOE", "JOHN DOE", true},
                      NameCase{"John Doe", "JOHN DOE", false},
                      NameCase{"JOHN", "JOHN DOE", false},
                      NameCase{"JOHN DOE", "JOHN", false},
                      NameCase{" JOHN DOE", "JOHN DOE", false},
                      NameCase{"JOHN  DOE", "JOHN DOE", false},
                      // A DOOR.SYS name with trailing blanks: the record cannot keep them.
                      NameCase{"JOHN DOE  ", "JOHN DOE", true},
                      // Longer than the record's 25 characters: matched by its first 25.
                      NameCase{"BARTHOLOMEW FITZWILLIAMS-HARGREAVES", "BARTHOLOMEW FITZWILLIAMS-", true},
                      NameCase{"BARTHOLOMEW FITZWILLIAMS-HARGREAVES", "BARTHOLOMEW FITZWILLIAMS", false}));

TEST_F(ScoreFileTest, LongNameRewritesItsOwnRecordOnTheNextVisit) {
  DoorSession.FullName = "BARTHOLOMEW FITZWILLIAMS-HARGREAVES";
  LoadPlayer();
  FillBuffer(DoorSession.FullName, 1, 0, 0, 150);
  SavePlayer();

  LoadPlayer();
  EXPECT_EQ(callerRecordNo, 1);
  FillBuffer(DoorSession.FullName, 2, 0, 0, 150);
  SavePlayer();
  EXPECT_EQ(ScoreFile(), RecordBytes("BARTHOLOMEW FITZWILLIAMS-", 2, 0, 0, 150));
}

TEST_F(ScoreFileTest, WithTwoRecordsOfTheCallerTheLastCountsAndIsRewritten) {
  std::string first = RecordBytes("JOHN DOE", 1, 1, 1, 50);
  std::string other = RecordBytes("ANN", 2, 2, 2, 60);
  WriteScoreFile(first + other + RecordBytes("JOHN DOE", 5, 6, 7, 400));

  LoadPlayer();
  EXPECT_EQ(callerRecordNo, 3);
  EXPECT_EQ(CallerStats.won, 5);
  EXPECT_EQ(CallerStats.hiScore, 400);

  FillBuffer("JOHN DOE", 6, 6, 7, 400);
  SavePlayer();
  EXPECT_EQ(recordCount, 3);
  EXPECT_EQ(ScoreFile(), first + other + RecordBytes("JOHN DOE", 6, 6, 7, 400));
}

TEST_F(ScoreFileTest, ReturningCallersRecordWhoseFileWasResetIsAppendedWithoutAGap) {
  WriteScoreFile(RecordBytes("ANN", 1, 1, 1, 10) + RecordBytes("JOHN DOE", 1, 0, 0, 90));
  LoadPlayer();
  ASSERT_EQ(callerRecordNo, 2);

  WriteScoreFile("");  // the sysop resets the file during the game
  FillBuffer("JOHN DOE", 2, 0, 0, 90);
  SavePlayer();
  EXPECT_EQ(recordCount, 1);
  EXPECT_EQ(ScoreFile(), RecordBytes("JOHN DOE", 2, 0, 0, 90));
}

TEST_F(ScoreFileTest, LoadAllPlayersReadsEveryWholeRecordInFileOrder) {
  WriteScoreFile(RecordBytes("ANN", 1, 0, 0, 10) + RecordBytes("BOB", 0, 1, 0, 20) +
                 RecordBytes("CID", 0, 0, 1, 30) + "stray");
  LoadAllPlayers();
  EXPECT_EQ(recordCount, 3);
  ASSERT_EQ(PlayerTable.size(), 3u);
  EXPECT_EQ(TableNames(), (std::vector<std::string>{"ANN", "BOB", "CID"}));
  EXPECT_EQ(PlayerTable[2].tied, 1);
  EXPECT_EQ(PlayerTable[2].hiScore, 30);
  EXPECT_EQ(PlayerTable[0].name.size(), 25u);
}

TEST_F(ScoreFileTest, AFullFileRefusesANewCallerAndStaysAsItWas) {
  std::string full;
  for (int i = 0; i < 32767; ++i) full += RecordBytes("P" + std::to_string(i), 1, 0, 0, 10);
  WriteScoreFile(full);
  LoadPlayer();
  EXPECT_EQ(recordCount, 32767);

  FillBuffer("JOHN DOE", 1, 0, 0, 99);
  try {
    SavePlayer();
    FAIL() << "a 32768th record was written";
  } catch (const pc::RuntimeError& error) {
    EXPECT_EQ(error.number, pc::kErrOverflow);
  }
  EXPECT_EQ(ScoreFile().size(), full.size());
}

TEST_F(ScoreFileTest, AFileThatCannotBeOpenedIsARunTimeError) {
  std::filesystem::create_directory(machine.Dir() + "/ZORSCORE.DAT");
  EXPECT_THROW(LoadPlayer(), pc::RuntimeError);
  EXPECT_THROW(LoadAllPlayers(), pc::RuntimeError);
  EXPECT_THROW(SavePlayer(), pc::RuntimeError);
}

TEST(AddOneGameTest, CountsUpToTheLargest16BitNumberAndStaysThere) {
  EXPECT_EQ(AddOneGame(0), 1);
  EXPECT_EQ(AddOneGame(41), 42);
  EXPECT_EQ(AddOneGame(32766), 32767);
  EXPECT_EQ(AddOneGame(32767), 32767);
}

}  // namespace
