// ZORSCORE.DAT: the record's bytes, finding the caller, appending and rewriting.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "pc/services/program.h"
#include "game/player_records.h"
#include "game/turns.h"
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

// The reset stands: the caller's history is gone, and his record holds this game.
TEST_F(ScoreFileTest, ReturningCallersRecordWhoseFileWasResetIsAppendedWithoutAGap) {
  WriteScoreFile(RecordBytes("ANN", 1, 1, 1, 10) + RecordBytes("JOHN DOE", 1, 0, 0, 90));
  LoadPlayer();
  ASSERT_EQ(callerRecordNo, 2);

  WriteScoreFile("");  // the sysop resets the file during the game
  FillBuffer("JOHN DOE", 2, 0, 0, 90);
  GameState.callerTotal = 75;
  SavePlayer();
  EXPECT_EQ(recordCount, 1);
  EXPECT_EQ(ScoreFile(), RecordBytes("JOHN DOE", 1, 0, 0, 75));
}

// The sysop's tools change the file while a caller plays; the game's end finds
// the caller's record again by name and adds the game to what it holds then.
struct EditCase {
  const char* what;
  const char* caller;
  std::string before;       // the file when the game begins
  std::string edited;       // the file after the sysop's edit during the game
  int16_t won, lost, tied;  // the game's outcome
  int16_t total;
  std::string after;        // the file the game's end leaves
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.what; }

class EditDuringGameTest : public RecordsTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditDuringGameTest, TheGameLandsOnTheCallersRecordAsTheFileHoldsItNow) {
  const EditCase& c = GetParam();
  WriteScoreFile(c.before);
  DoorSession.FullName = c.caller;
  LoadPlayer();
  WriteScoreFile(c.edited);
  FillBuffer(c.caller, static_cast<int16_t>(CallerStats.won + c.won), static_cast<int16_t>(CallerStats.lost + c.lost),
             static_cast<int16_t>(CallerStats.tied + c.tied), std::max(CallerStats.hiScore, c.total));
  GameState.callerTotal = c.total;
  SavePlayer();
  EXPECT_EQ(ScoreFile(), c.after);
}

const std::string kAlice = RecordBytes("ALICE", 4, 4, 0, 300);
const std::string kCarol = RecordBytes("CAROL", 2, 1, 0, 200);
const std::string kDave = RecordBytes("DAVE", 7, 0, 1, 400);
const std::string kBob = RecordBytes("BOB", 5, 5, 5, 250);

INSTANTIATE_TEST_SUITE_P(
    Edits, EditDuringGameTest,
    ::testing::Values(
        // ALICE deleted while CAROL plays: CAROL moves down a record, DAVE stays.
        EditCase{"another deleted", "CAROL", kAlice + kCarol + kDave, kCarol + kDave, 1, 0, 0, 150,
                 RecordBytes("CAROL", 3, 1, 0, 200) + kDave},
        // BOB renamed ROBERT during BOB's game: the rename stands, and BOB's game
        // is a record of its own under the name he played with.
        EditCase{"the caller renamed", "BOB", kAlice + kBob, kAlice + RecordBytes("ROBERT", 5, 5, 5, 250), 0, 1, 0,
                 120, kAlice + RecordBytes("ROBERT", 5, 5, 5, 250) + RecordBytes("BOB", 0, 1, 0, 120)},
        // The caller deleted: his history stays deleted, this game is counted.
        EditCase{"the caller deleted", "CAROL", kAlice + kCarol + kDave, kAlice + kDave, 0, 0, 1, 90,
                 kAlice + kDave + RecordBytes("CAROL", 0, 0, 1, 90)},
        // The same caller finished a game on another node meanwhile: both count.
        EditCase{"another node's game", "CAROL", kAlice + kCarol, kAlice + RecordBytes("CAROL", 3, 1, 0, 260), 0, 1,
                 0, 220, kAlice + RecordBytes("CAROL", 3, 2, 0, 260)},
        EditCase{"a new best on both nodes", "CAROL", kCarol, RecordBytes("CAROL", 3, 1, 0, 260), 1, 0, 0, 280,
                 RecordBytes("CAROL", 4, 1, 0, 280)},
        // A first-time caller's first game on two nodes: one record, both games.
        EditCase{"first games on two nodes", "DAVE", kAlice, kAlice + RecordBytes("DAVE", 1, 0, 0, 100), 0, 1, 0,
                 90, kAlice + RecordBytes("DAVE", 1, 1, 0, 100)},
        // A count already at 32767 stays there.
        EditCase{"a full count", "CAROL", kCarol, RecordBytes("CAROL", 32767, 1, 0, 200), 1, 0, 0, 10,
                 RecordBytes("CAROL", 32767, 1, 0, 200)}));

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
