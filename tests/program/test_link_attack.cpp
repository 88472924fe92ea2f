// The attack on a shared bulletin directory, as a whole program: another user
// replaces the bulletin with a symbolic link to a file of the door's user. The
// door refuses the link (run-time error 70, the report naming it) and the file
// the link points at stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "door_calls.h"
#include "support/door_process.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kAttacker = 12345;  // a user of no account: only his number owns the link

TEST(LinkAttack, ALinkPlantedInASharedBulletinDirectoryLeavesTheVictimFileUntouched) {
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  TempDirectory base;
  std::string doorDir = base.Path() + "/door";
  std::string shared = base.Path() + "/text";  // world-writable and sticky, as /tmp
  fs::create_directories(doorDir);
  fs::create_directories(shared);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  std::string victim = base.Path() + "/.profile";
  const std::string kVictimText = "export PATH=/usr/bin:/bin\n";
  WriteText(victim, kVictimText);
  PrepareSharedDoor(doorDir, {shared + "/ZORBUL.TXT", "NONE"});
  WriteText(doorDir + "/ZORSCORE.DAT", ScoreRecord("$(touch /tmp/owned)", 3, 1, 0, 250));
  std::string link = shared + "/ZORBUL.TXT";
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  ASSERT_EQ(lchown(link.c_str(), kAttacker, kAttacker), 0);
  std::string nodeDir = PrepareNode(base.Path(), 1, "JOHN Q PUBLIC");

  EXPECT_EQ(PlayACall(doorDir, nodeDir, {}), 1);
  // The report's rows as one text: a long line of the screen runs on in the next.
  std::string report = std::regex_replace(ReadText(nodeDir + "/stderr.txt"), std::regex("\n  "), "");
  EXPECT_NE(report.find("Error in Module VANDOOR. Error # =  70"), std::string::npos) << report;
  EXPECT_NE(report.find(link + ": a symbolic link owned by another user, not followed"), std::string::npos)
      << report;
  EXPECT_EQ(ReadText(victim), kVictimText);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);
  // The caller's game was saved before the bulletins: nothing of his is lost.
  EXPECT_EQ(RecordNames(ReadText(doorDir + "/ZORSCORE.DAT")).size(), 2u);
}

// The same attack one directory up: the shared directory holds a directory of
// bulletins, which another user replaces with a link to a directory of the
// door's user. The link is refused where it stands, and named.
TEST(LinkAttack, ALinkPlantedInTheMiddleOfTheBulletinsPathIsRefusedAndNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  TempDirectory base;
  std::string doorDir = base.Path() + "/door";
  std::string shared = base.Path() + "/text";
  std::string home = base.Path() + "/home";
  fs::create_directories(doorDir);
  fs::create_directories(shared);
  fs::create_directories(home);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string kVictimText = "export PATH=/usr/bin:/bin\n";
  WriteText(home + "/ZORBUL.TXT", kVictimText);
  std::string link = shared + "/boards";
  ASSERT_EQ(symlink(home.c_str(), link.c_str()), 0);
  ASSERT_EQ(lchown(link.c_str(), kAttacker, kAttacker), 0);
  PrepareSharedDoor(doorDir, {link + "/ZORBUL.TXT", "NONE"});
  std::string nodeDir = PrepareNode(base.Path(), 1, "JOHN Q PUBLIC");

  EXPECT_EQ(PlayACall(doorDir, nodeDir, {}), 1);
  std::string report = std::regex_replace(ReadText(nodeDir + "/stderr.txt"), std::regex("\n  "), "");
  EXPECT_NE(report.find("Error in Module VANDOOR. Error # =  70"), std::string::npos) << report;
  EXPECT_NE(report.find(link + ": a symbolic link owned by another user, not followed"), std::string::npos)
      << report;
  EXPECT_EQ(ReadText(home + "/ZORBUL.TXT"), kVictimText);
  EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 1);
}

// The same with two ordinary users: the door runs as its own user, whose
// private directory the other user's link points at.
TEST(LinkAttack, ADoorOfItsOwnUserRefusesAnotherUsersLinkInTheMiddleOfThePath) {
  if (geteuid() != 0) GTEST_SKIP() << "two users need root to make";
  constexpr uid_t kDoorUser = kAttacker + 1;
  TempDirectory base;
  ASSERT_EQ(chmod(base.Path().c_str(), 0755), 0);
  std::string doorDir = base.Path() + "/door";
  std::string shared = base.Path() + "/text";
  std::string home = base.Path() + "/home";
  fs::create_directories(doorDir);
  fs::create_directories(shared);
  fs::create_directories(home);
  const std::string kVictimText = "export PATH=/usr/bin:/bin\n";
  WriteText(home + "/ZORBUL.TXT", kVictimText);
  std::string link = shared + "/boards";
  ASSERT_EQ(symlink(home.c_str(), link.c_str()), 0);
  ASSERT_EQ(lchown(link.c_str(), kAttacker, kAttacker), 0);
  PrepareSharedDoor(doorDir, {link + "/ZORBUL.TXT", "NONE"});
  std::string nodeDir = PrepareNode(base.Path(), 1, "JOHN Q PUBLIC");
  for (const std::string& mine : {doorDir, home, nodeDir}) {
    for (const auto& entry : fs::recursive_directory_iterator(mine)) {
      ASSERT_EQ(lchown(entry.path().c_str(), kDoorUser, kDoorUser), 0);
    }
    ASSERT_EQ(chown(mine.c_str(), kDoorUser, kDoorUser), 0);
  }
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);

  EXPECT_EQ(PlayACallAs(kDoorUser, kDoorUser, doorDir, nodeDir), 1);
  std::string report = std::regex_replace(ReadText(nodeDir + "/stderr.txt"), std::regex("\n  "), "");
  EXPECT_NE(report.find("Error in Module VANDOOR. Error # =  70"), std::string::npos) << report;
  EXPECT_NE(report.find(link + ": a symbolic link owned by another user, not followed"), std::string::npos)
      << report;
  EXPECT_EQ(ReadText(home + "/ZORBUL.TXT"), kVictimText);
  EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 1);
  EXPECT_EQ(RecordNames(ReadText(doorDir + "/ZORSCORE.DAT")).size(), 1u);  // the game was saved
}

// The log's directory replaced with such a link: the call goes on, the log is
// not written through it, and the door says why at its end.
TEST(LinkAttack, ALinkPlantedAsTheLogsDirectoryIsRefusedAndTheCallGoesOn) {
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  TempDirectory base;
  std::string doorDir = base.Path() + "/door";
  std::string shared = base.Path() + "/logs";
  std::string home = base.Path() + "/home";
  fs::create_directories(doorDir);
  fs::create_directories(shared);
  fs::create_directories(home);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  WriteText(home + "/calls.log", "private\n");
  std::string link = shared + "/zorbella";
  ASSERT_EQ(symlink(home.c_str(), link.c_str()), 0);
  ASSERT_EQ(lchown(link.c_str(), kAttacker, kAttacker), 0);
  PrepareSharedDoor(doorDir, {"NONE", "NONE"});
  std::string nodeDir = PrepareNode(base.Path(), 1, "JOHN Q PUBLIC");

  EXPECT_EQ(PlayACall(doorDir, nodeDir, {"--log", link + "/calls.log"}), 0);
  std::string err = std::regex_replace(ReadText(nodeDir + "/stderr.txt"), std::regex("\n  "), "");
  EXPECT_NE(err.find(link + ": a symbolic link owned by another user, not followed"), std::string::npos) << err;
  EXPECT_EQ(ReadText(home + "/calls.log"), "private\n");
  EXPECT_EQ(RecordNames(ReadText(doorDir + "/ZORSCORE.DAT")), std::vector<std::string>{"JOHN Q PUBLIC"});
}

TEST(LinkAttack, TheSysopsOwnLinkInHisDirectoryIsFollowed) {
  TempDirectory base;
  std::string doorDir = base.Path() + "/door";
  fs::create_directories(doorDir + "/text");
  WriteText(doorDir + "/text/zorbul.txt", "old bulletin");
  ASSERT_EQ(symlink("text/zorbul.txt", (doorDir + "/ZORBUL.TXT").c_str()), 0);
  PrepareSharedDoor(doorDir, {"ZORBUL.TXT", "NONE"});
  std::string nodeDir = PrepareNode(base.Path(), 1, "JOHN Q PUBLIC");

  EXPECT_EQ(PlayACall(doorDir, nodeDir, {}), 0) << ReadText(nodeDir + "/stderr.txt");
  EXPECT_NE(ReadText(doorDir + "/text/zorbul.txt").find("JOHN Q PUBLIC"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(doorDir + "/ZORBUL.TXT"));
}

TEST(LinkAttack, AScoreFileThatIsALinkToADeviceIsAStartUpError) {
  TempDirectory base;
  std::string doorDir = base.Path() + "/door";
  fs::create_directories(doorDir);
  PrepareSharedDoor(doorDir, {"NONE", "NONE"});
  ASSERT_EQ(symlink("/dev/zero", (doorDir + "/ZORSCORE.DAT").c_str()), 0);
  std::string nodeDir = PrepareNode(base.Path(), 1, "JOHN Q PUBLIC");
  EXPECT_EQ(CallEndingAtStartUp(doorDir, nodeDir), 1);
  std::string err = ReadText(nodeDir + "/stderr.txt");
  EXPECT_NE(err.find("ZORSCORE.DAT Is Not A Regular File"), std::string::npos) << err;
}

}  // namespace
