// The records floor used as values, as the tools and the league use it: a score
// file at a path given, the caller's name given, nothing taken from the call.
#include <filesystem>
#include <string>

#include "records/scorefile.h"
#include "records/standings_model.h"
#include "records_fixture.h"
#include "text/control_marks.h"
#include "text/little_endian.h"

namespace {

class ScoreFileValuesTest : public RecordsTest {
 protected:
  ScoreFileValuesTest() {
    DoorSession.FullName = "SOMEONE ELSE";  // the floor never reads it
    std::filesystem::create_directories(machine.Dir() + "/BOARDS/ABC");
    machine.WriteFile("BOARDS/ABC/ZORSCORE.DAT", RecordBytes("ANN", 5, 1, 0, 400) + RecordBytes("BOB", 1, 1, 0, 90) +
                                                     RecordBytes("ANN", 2, 2, 1, 300) + "xy");
  }
  const ::ScoreFile file{"BOARDS\\ABC\\ZORSCORE.DAT"};
};

TEST_F(ScoreFileValuesTest, LoadCallerFindsTheLastRecordOfTheNameGiven) {
  CallerFound found = LoadCaller(file, "ANN");
  EXPECT_EQ(found.recordCount, 3);
  EXPECT_EQ(found.recordNo, 3);
  EXPECT_EQ(found.stats.won, 2);
  EXPECT_EQ(found.stats.tied, 1);
  EXPECT_EQ(found.stats.hiScore, 300);
  EXPECT_EQ(LoadCaller(file, "Ann").recordNo, 0);
  EXPECT_EQ(LoadAllRecordBytes(file).size(), 3u * kPlayerRecordSize);
}

TEST_F(ScoreFileValuesTest, SaveGameOutcomeAddsTheGameOrAppendsAFirstVisit) {
  CallerFound bob = LoadCaller(file, "BOB");
  GameOutcome won{PlayerRecord{FixedName("BOB"), 2, 1, 0, 150}, 150, true, bob.stats};
  EXPECT_EQ(SaveGameOutcome(file, won), 2);
  GameOutcome first{PlayerRecord{FixedName("CID"), 0, 1, 0, 40}, 40, false, {}};
  EXPECT_EQ(SaveGameOutcome(file, first), 4);
  std::string bytes = machine.ReadFile("BOARDS/ABC/ZORSCORE.DAT");
  EXPECT_EQ(bytes.substr(33, 33), RecordBytes("BOB", 2, 1, 0, 150));
  EXPECT_EQ(bytes.substr(99), RecordBytes("CID", 0, 1, 0, 40));
  EXPECT_FALSE(machine.FileExists("ZORSCORE.DAT"));
}

TEST_F(ScoreFileValuesTest, StandingsGiveEachPlaceItsRecordNumberAndTheCallersPlaces) {
  Standings standings = Standings::Load(file);
  ASSERT_EQ(standings.Count(), 3u);
  EXPECT_EQ(standings.RecordNumber(StandingsOrder::kByHiScore, 0), 0);
  EXPECT_EQ(standings.RecordNumber(StandingsOrder::kByHiScore, 1), 2);
  EXPECT_EQ(standings.RecordNumber(StandingsOrder::kByHiScore, 2), 1);
  EXPECT_EQ(standings.PlacesOf(StandingsOrder::kByHiScore, NameKey("ANN")), (std::vector<size_t>{0, 1}));
  EXPECT_EQ(standings.PlacesOf(StandingsOrder::kByWinPct, NameKey("BOB")), (std::vector<size_t>{1}));
  EXPECT_TRUE(standings.PlacesOf(StandingsOrder::kByWinPct, NameKey("NOBODY")).empty());
}

TEST(TextHelpers, ControlCharactersAreQuestionMarksAndEveryOtherByteStays) {
  struct Case {
    std::string in, out;
    bool control;
  };
  for (const Case& c : {Case{"JOHN DOE", "JOHN DOE", false}, Case{std::string("A\0B", 3), "A?B", true},
                        Case{"\x1b[2J\t\r\n", "?[2J???", true}, Case{"\x7f\x80\xff\xb0", "?\x80\xff\xb0", true},
                        Case{"\x1f ~", "? ~", true}, Case{"", "", false}}) {
    EXPECT_EQ(text::ControlsAsQuestionMarks(c.in), c.out);
    EXPECT_EQ(text::HasControlCharacters(c.in), c.control);
  }
}

TEST(TextHelpers, Int16IsLittleEndianAndSigned) {
  for (int16_t value : {int16_t{0}, int16_t{1}, int16_t{258}, int16_t{-1}, int16_t{32767}, int16_t{-32768}}) {
    std::string bytes;
    text::PutInt16(bytes, value);
    ASSERT_EQ(bytes.size(), 2u);
    EXPECT_EQ(text::Int16At(bytes.data()), value);
  }
  EXPECT_EQ(text::Int16At("\x02\x01"), 258);
  EXPECT_EQ(text::Int16At("\xfe\xff"), -2);
}

}  // namespace
