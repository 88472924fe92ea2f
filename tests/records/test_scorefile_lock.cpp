// Waiting for ZORSCORE.DAT's lock while another program holds it: a hang-up ends
// the wait as a lost carrier, and a lock held too long is a run-time error.
#include "game/zorbella.h"
#include "pc/services/program.h"
#include "game/player_records.h"
#include "records/scorefile.h"
#include "records_fixture.h"
#include "support/file_locked_elsewhere.h"

namespace {

class ScoreFileLockTest : public RecordsTest {
 protected:
  ScoreFileLockTest() {
    WriteScoreFile(kRecords);
    pc::SetErrorHandler(FatalError);
  }
  const std::string kRecords = RecordBytes("JOHN DOE", 3, 2, 1, 120);
};

TEST_F(ScoreFileLockTest, AHangUpDuringTheWaitEndsTheCallWithTheFileIntact) {
  StartRemote();
  FileLockedElsewhere other(machine.Dir() + "/ZORSCORE.DAT");
  ASSERT_TRUE(other.Locked());
  machine.SetCarrier(false, 3);

  EXPECT_TRUE(RunDoor([] { LoadPlayer(); }));
  EXPECT_EQ(machine.ExitStatus(), 0);
  EXPECT_NE(RowWith("Lost Carrier!"), 0);
  EXPECT_LT(machine.Elapsed(), 4.0);
  EXPECT_EQ(ScoreFile(), kRecords);
}

TEST_F(ScoreFileLockTest, ALockHeldLongerThanTenSecondsIsError70) {
  StartRemote();
  FileLockedElsewhere other(machine.Dir() + "/ZORSCORE.DAT");
  ASSERT_TRUE(other.Locked());

  EXPECT_TRUE(RunDoor([] { LoadPlayer(); }));
  EXPECT_EQ(machine.ExitStatus(), 1);
  EXPECT_NE(RowWith("Error # =  70"), 0);
  constexpr double kFatalErrorPause = 5.0;
  EXPECT_GE(machine.Elapsed(), 10.0 + kFatalErrorPause);
  EXPECT_LT(machine.Elapsed(), 12.0 + kFatalErrorPause);
  EXPECT_EQ(ScoreFile(), kRecords);
}

// The caller reads the number as ever; the sysop's screen (and so the report on
// standard error and in the log) says what was locked.
TEST_F(ScoreFileLockTest, TheLockErrorsReportNamesTheFileAndTheCauseOnTheLocalScreenOnly) {
  StartRemote();
  FileLockedElsewhere other(machine.Dir() + "/ZORSCORE.DAT");
  ASSERT_TRUE(other.Locked());

  EXPECT_TRUE(RunDoor([] { LoadPlayer(); }));
  EXPECT_NE(RowWith("ZORSCORE.DAT: locked elsewhere for 10 s"), 0);
  EXPECT_EQ(machine.CallerReceived().find("locked"), std::string::npos);
  EXPECT_NE(machine.CallerReceived().find("\r\n\r\nError in Module VANDOOR. Error # =  70\r\n\r\n"),
            std::string::npos);
}

}  // namespace
