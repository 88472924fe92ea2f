// Bulletins written by several nodes at once, and bulletins the sysop has set up
// as links, with their own permissions, read-only, or in a directory the door
// may not create files in.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "game/zorbella.h"
#include "pc/services/program.h"
#include "game/player_records.h"
#include "records/bulletins.h"
#include "records_fixture.h"
#include "support/node_processes.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNodes = 20;
constexpr int kLeavesEach = 5;
constexpr uid_t kNobody = 65534;

// Runs the writes; the number of the run-time error they ended in, 0 when none.
int ErrorOfWriting(const std::function<void()>& write) {
  try {
    write();
  } catch (const pc::RuntimeError& error) {
    return error.number;
  }
  return 0;
}

// Runs the writes in a child process as a user the permission bits apply to (the
// test may run as root, who may write anything); returns what ErrorOfWriting
// gave, or -1 when the child did not end normally.
int ErrorOfWritingAsUser(const std::function<void()>& write) {
  pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(250);
    _exit(ErrorOfWriting(write));  // no destructors: the parent owns the directory
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class BulletinsNodesTest : public RecordsTest {
 protected:
  BulletinsNodesTest() {
    standingsPaths.PlainBulletin = "ZORBULL.TXT";
    standingsPaths.AnsiBulletin = "ZORBULL.ANS";
    WriteScoreFile(RecordBytes("JOHN DOE", 3, 1, 0, 250) + RecordBytes("MARY SMITH", 1, 2, 1, 310));
  }

  // The two bulletins as one writer alone leaves them, and the directory then.
  void WriteExpected() {
    WritePlainBulletin(standingsPaths.PlainBulletin);
    WriteAnsiBulletin(standingsPaths.AnsiBulletin);
    expectedPlain = machine.ReadFile("ZORBULL.TXT");
    expectedAnsi = machine.ReadFile("ZORBULL.ANS");
    fs::remove(machine.Dir() + "/ZORBULL.TXT");
    fs::remove(machine.Dir() + "/ZORBULL.ANS");
  }

  std::set<std::string> FilesIn(const std::string& dir) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
  }

  // Hands the door's directory and everything in it to the user the writes of
  // ErrorOfWritingAsUser run as.
  void GiveDirectoryToThatUser() {
    if (geteuid() != 0) return;
    ASSERT_EQ(chown(machine.Dir().c_str(), kNobody, kNobody), 0);
    for (const auto& entry : fs::recursive_directory_iterator(machine.Dir())) {
      ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
    }
  }

  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }

  std::string expectedPlain;
  std::string expectedAnsi;
};

// One node leaving kLeavesEach times: both bulletins, as the game's end writes them.
int LeaveOnNodeZero() {
  DoorSession.NodeNumber = 0;
  for (int leave = 0; leave < kLeavesEach; ++leave) {
    int error = ErrorOfWriting([] {
      WritePlainBulletin(standingsPaths.PlainBulletin);
      WriteAnsiBulletin(standingsPaths.AnsiBulletin);
    });
    if (error != 0) return error;
  }
  return 0;
}

TEST_F(BulletinsNodesTest, TwentyNodesOfNodeZeroLeavingAtOnceAllReturnWithWholeBulletins) {
  WriteExpected();
  NodeProcesses nodes(kNodes, [](int) { return LeaveOnNodeZero(); });
  ASSERT_NO_FATAL_FAILURE(nodes.ExpectAllSucceeded());
  EXPECT_EQ(machine.ReadFile("ZORBULL.TXT"), expectedPlain);
  EXPECT_EQ(machine.ReadFile("ZORBULL.ANS"), expectedAnsi);
  EXPECT_EQ(FilesIn(machine.Dir()), (std::set<std::string>{"ZORBULL.ANS", "ZORBULL.TXT", "ZORSCORE.DAT"}));
}

TEST_F(BulletinsNodesTest, ABulletinThatIsALinkUpdatesTheFileItNames) {
  WriteExpected();
  fs::create_directory(machine.Dir() + "/text");
  machine.WriteFile("text/zorb.asc", "the old bulletin");
  fs::create_symlink("text/zorb.asc", machine.Dir() + "/ZORBULL.ANS");

  WriteAnsiBulletin(standingsPaths.AnsiBulletin);
  EXPECT_TRUE(fs::is_symlink(machine.Dir() + "/ZORBULL.ANS"));
  EXPECT_EQ(fs::read_symlink(machine.Dir() + "/ZORBULL.ANS"), "text/zorb.asc");
  EXPECT_EQ(machine.ReadFile("text/zorb.asc"), expectedAnsi);
  EXPECT_EQ(FilesIn(machine.Dir() + "/text"), std::set<std::string>{"zorb.asc"});
}

TEST_F(BulletinsNodesTest, TheNewBulletinKeepsTheOldOnesPermissionBits) {
  WriteExpected();
  mode_t oldMask = umask(077);  // a new file would be 0600
  machine.WriteFile("ZORBULL.TXT", "the old bulletin");
  chmod((machine.Dir() + "/ZORBULL.TXT").c_str(), 0640);
  WritePlainBulletin(standingsPaths.PlainBulletin);
  umask(oldMask);
  EXPECT_EQ(ModeOf(machine.Dir() + "/ZORBULL.TXT"), 0640u);
  EXPECT_EQ(machine.ReadFile("ZORBULL.TXT"), expectedPlain);
}

// A BBS may start its doors with umask 077 (Synchronet does); a bulletin made
// where there was none is still readable by all, for the BBS's other users and
// a web server to show.
TEST_F(BulletinsNodesTest, ANewBulletinIsReadableByAllWhateverTheUmask) {
  WriteExpected();
  mode_t oldMask = umask(077);
  WritePlainBulletin(standingsPaths.PlainBulletin);
  WriteAnsiBulletin(standingsPaths.AnsiBulletin);
  umask(oldMask);
  EXPECT_EQ(ModeOf(machine.Dir() + "/ZORBULL.TXT"), 0644u);
  EXPECT_EQ(ModeOf(machine.Dir() + "/ZORBULL.ANS"), 0644u);
  EXPECT_EQ(machine.ReadFile("ZORBULL.TXT"), expectedPlain);
}

TEST_F(BulletinsNodesTest, AReadOnlyBulletinIsPermissionDeniedAndStays) {
  machine.WriteFile("ZORBULL.TXT", "the old bulletin");
  chmod((machine.Dir() + "/ZORBULL.TXT").c_str(), 0444);
  GiveDirectoryToThatUser();
  EXPECT_EQ(ErrorOfWritingAsUser([] { WritePlainBulletin(standingsPaths.PlainBulletin); }), pc::kErrPermissionDenied);
  EXPECT_EQ(machine.ReadFile("ZORBULL.TXT"), "the old bulletin");
  EXPECT_EQ(ModeOf(machine.Dir() + "/ZORBULL.TXT"), 0444u);
  EXPECT_EQ(FilesIn(machine.Dir()), (std::set<std::string>{"ZORBULL.TXT", "ZORSCORE.DAT"}));
}

// The door may write the bulletins of the directory but create no file there:
// each is rewritten in place, whole; one that does not exist cannot be made.
TEST_F(BulletinsNodesTest, ADirectoryWithoutNewFilesGetsItsBulletinsRewrittenInPlace) {
  WriteExpected();
  fs::create_directory(machine.Dir() + "/bull");
  machine.WriteFile("bull/zorb.ans", std::string(9000, 'x'));
  standingsPaths.PlainBulletin = "BULL\\ZORB.TXT";
  standingsPaths.AnsiBulletin = "BULL\\ZORB.ANS";
  GiveDirectoryToThatUser();
  chmod((machine.Dir() + "/bull").c_str(), 0555);
  struct stat before {};
  stat((machine.Dir() + "/bull/zorb.ans").c_str(), &before);

  EXPECT_EQ(ErrorOfWritingAsUser([] { WriteAnsiBulletin(standingsPaths.AnsiBulletin); }), 0);
  EXPECT_EQ(ErrorOfWritingAsUser([] { WritePlainBulletin(standingsPaths.PlainBulletin); }), pc::kErrPermissionDenied);
  chmod((machine.Dir() + "/bull").c_str(), 0755);

  struct stat after {};
  stat((machine.Dir() + "/bull/zorb.ans").c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(machine.ReadFile("bull/zorb.ans"), expectedAnsi);
  EXPECT_EQ(FilesIn(machine.Dir() + "/bull"), std::set<std::string>{"zorb.ans"});
}

}  // namespace
