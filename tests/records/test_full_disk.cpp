// A full disk: every writer of the door on a small tmpfs filled to within a few
// bytes. What cannot be written whole is not written at all (the run-time error
// is raised as before), and what fits in the room the files have is written.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "pc/services/dosfile.h"
#include "pc/services/program.h"
#include "game/player_records.h"
#include "game/turns.h"
#include "records/bulletins.h"
#include "records/standings_page.h"
#include "records_fixture.h"

namespace {

constexpr int kPage = 4096;

class FullDisk : public RecordsTest {
 protected:
  void SetUp() override {
    mountPoint = machine.Dir() + "/FULL";
    std::filesystem::create_directory(mountPoint);
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    mounted = true;
    DoorSession.BoardDirectory = "FULL";  // the score file and the bulletins go there
  }

  void TearDown() override {
    if (mounted) umount2(mountPoint.c_str(), MNT_DETACH);
  }

  std::string Full(const std::string& name) const { return "FULL/" + name; }

  // Takes every free byte of the file system with a file of its own.
  void FillTheDisk() {
    int fd = open((mountPoint + "/FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::string block(kPage, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, "f", 1) > 0) {
    }
    close(fd);
  }

  // Records up to 4 bytes short of a page's end: an append needs a new page.
  static std::string AlmostAPage() {
    std::string bytes;
    for (int n = 0; n < kPage / 33; ++n) bytes += RecordBytes("PLAYER " + std::to_string(n), 1, 1, 0, 50);
    return bytes;
  }

  template <typename Work>
  int ErrorOf(Work work) {
    try {
      work();
    } catch (const pc::RuntimeError& error) {
      return error.number;
    }
    return 0;
  }

  std::string mountPoint;
  bool mounted = false;
};

TEST_F(FullDisk, ANewCallersRecordIsNotAppendedInPartAndAReturningCallersIsRewritten) {
  std::string records = AlmostAPage();
  machine.WriteFile(Full("ZORSCORE.DAT"), records);
  ASSERT_NO_FATAL_FAILURE(FillTheDisk());

  DoorSession.FullName = "NEW CALLER";
  LoadPlayer();
  recordBuffer = PlayerRecord{FixedName("NEW CALLER"), 1, 0, 0, 99};
  GameState.callerTotal = 99;
  EXPECT_EQ(ErrorOf(SavePlayer), pc::kErrDiskFull);
  EXPECT_EQ(machine.ReadFile(Full("ZORSCORE.DAT")), records);

  DoorSession.FullName = "PLAYER 3";
  LoadPlayer();
  recordBuffer = PlayerRecord{FixedName("PLAYER 3"), 2, 1, 0, 80};
  GameState.callerTotal = 80;
  EXPECT_EQ(ErrorOf(SavePlayer), 0);
  EXPECT_EQ(machine.ReadFile(Full("ZORSCORE.DAT")).substr(3 * 33, 33), RecordBytes("PLAYER 3", 2, 1, 0, 80));
}

TEST_F(FullDisk, BulletinsAndThePageKeepTheirOldTextAndLeaveNoTemporaryFile) {
  machine.WriteFile(Full("ZORSCORE.DAT"), AlmostAPage());
  machine.WriteFile(Full("ZORBUL.TXT"), "old plain");
  machine.WriteFile(Full("ZORBUL.ANS"), "old ansi");
  machine.WriteFile(Full("ZORBUL.HTM"), "old page");
  ASSERT_NO_FATAL_FAILURE(FillTheDisk());

  EXPECT_EQ(ErrorOf([&] { WritePlainBulletin(Full("ZORBUL.TXT")); }), pc::kErrDiskFull);
  EXPECT_EQ(ErrorOf([&] { WriteAnsiBulletin(Full("ZORBUL.ANS")); }), pc::kErrDiskFull);
  EXPECT_EQ(ErrorOf([&] { WriteStandingsPage(Full("ZORBUL.HTM"), "Board"); }), pc::kErrDiskFull);
  EXPECT_EQ(machine.ReadFile(Full("ZORBUL.TXT")), "old plain");
  EXPECT_EQ(machine.ReadFile(Full("ZORBUL.ANS")), "old ansi");
  EXPECT_EQ(machine.ReadFile(Full("ZORBUL.HTM")), "old page");
  for (const auto& entry : std::filesystem::directory_iterator(mountPoint)) {
    EXPECT_NE(entry.path().extension(), ".TMP") << entry.path();
  }
}

TEST_F(FullDisk, ALogLineIsWrittenWholeOrNotAtAll) {
  std::string log(kPage - 6, 'x');
  log.back() = '\n';
  machine.WriteFile(Full("CALLS.LOG"), log);
  ASSERT_NO_FATAL_FAILURE(FillTheDisk());

  EXPECT_EQ(ErrorOf([] { pc::DosAppend("FULL\\CALLS.LOG", "2027-01-02T03:04:05Z\t1\t-\tJOE\n"); }),
            pc::kErrDiskFull);
  EXPECT_EQ(machine.ReadFile(Full("CALLS.LOG")), log);
  EXPECT_EQ(ErrorOf([] { pc::DosAppend("FULL\\CALLS.LOG", "short\n"); }), 0);  // it fits
  EXPECT_EQ(machine.ReadFile(Full("CALLS.LOG")), log + "short\n");
}

}  // namespace
