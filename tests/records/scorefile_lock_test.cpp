// Waiting for ZORSCORE.DAT's lock while another program holds it: a hang-up ends
// the wait as a lost carrier, and a lock held too long is a run-time error.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/zorbella.h"
#include "pc/program.h"
#include "records/scorefile.h"
#include "records_fixture.h"

namespace {

// Another process holding an fcntl lock on the whole file until it is killed.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      int fd = open(path.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0) _exit(1);
      (void)!write(ready[1], "x", 1);
      for (;;) pause();
    }
    close(ready[1]);
    char byte;
    locked_ = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~LockHolder() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  bool Locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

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
  LockHolder other(machine.Dir() + "/ZORSCORE.DAT");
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
  LockHolder other(machine.Dir() + "/ZORSCORE.DAT");
  ASSERT_TRUE(other.Locked());

  EXPECT_TRUE(RunDoor([] { LoadPlayer(); }));
  EXPECT_EQ(machine.ExitStatus(), 1);
  EXPECT_NE(RowWith("Error # =  70"), 0);
  constexpr double kFatalErrorPause = 5.0;
  EXPECT_GE(machine.Elapsed(), 10.0 + kFatalErrorPause);
  EXPECT_LT(machine.Elapsed(), 12.0 + kFatalErrorPause);
  EXPECT_EQ(ScoreFile(), kRecords);
}

}  // namespace
