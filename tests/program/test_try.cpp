// zorbella try: a local test game laid out and started on this terminal, as a
// sysop without a BBS (or scripts/play) starts one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/caller_screen.h"
#include "support/door_process.h"

namespace {

namespace fs = std::filesystem;

// Runs "zorbella try ARGS" on a new pty until the screen shows text (then ends
// it by SIGTERM); returns whether it showed, and everything written to it.
bool TryShows(const std::vector<std::string>& args, const std::string& text, std::string& output) {
  int master = -1, slave = -1;
  if (!OpenTerminalPty(master, slave)) return false;
  std::vector<std::string> all = {"try"};
  all.insert(all.end(), args.begin(), args.end());
  DoorProcess door(ZORBELLA_BINARY, all, [&] {
    BecomeTerminalsProcess(master, slave);
    setenv("TERM", "xterm", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("ZORBELLA_SYSOP", "TRYING SYSOP", 1);
  });
  close(slave);
  CallerScreen screen;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!screen.Shows(text) && std::chrono::steady_clock::now() < deadline && !door.Ended()) {
    std::string more;
    ReadSome(master, more, 100);
    output += more;
    screen.FeedUtf8(more);
  }
  bool shown = screen.Shows(text);
  door.Signal(SIGTERM);
  door.End(master, &output);
  close(master);
  return shown;
}

TEST(Try, LaysOutALocalGameInTheDirectoryAndStartsTheDoorThere) {
  TempDirectory dir;
  std::string output;
  EXPECT_TRUE(TryShows({dir.Path()}, "Press any key to continue", output)) << output;
  for (const char* name : {"ZORWELC", "ZORWELCG", "INSTRUC", "INSTRUCG", "ZORBELL.CFG", "DOOR.SYS"})
    EXPECT_TRUE(fs::exists(dir.Path() + "/" + name)) << name;
  std::string doorSys = ReadText(dir.Path() + "/DOOR.SYS");
  EXPECT_EQ(doorSys.rfind("COM0:\r\n", 0), 0u);
  EXPECT_NE(doorSys.find("\r\nTRYING SYSOP\r\n"), std::string::npos);
  EXPECT_EQ(ReadText(dir.Path() + "/ZORBELL.CFG").rfind(dir.Path() + "\r\nLocal Test BBS\r\n0\r\n", 0), 0u);
}

TEST(Try, WithoutADirectoryItPlaysInANewTemporaryOne) {
  std::string output;
  EXPECT_TRUE(TryShows({}, "Press any key to continue", output)) << output;
  size_t at = output.find("zorbella try: a local game in ");
  ASSERT_NE(at, std::string::npos) << output;
  std::string dir = output.substr(at + 30, output.find_first_of("\r\n", at) - at - 30);
  EXPECT_TRUE(fs::exists(dir + "/DOOR.SYS")) << dir;
  fs::remove_all(dir);
}

TEST(Try, NeverReplacesABbsDropFileNorRunsWithoutATerminal) {
  TempDirectory dir;
  WriteText(dir.Path() + "/DOOR.SYS", DoorSysText("COM1:", "2400", "REAL CALLER", "."));
  std::string output;
  EXPECT_FALSE(TryShows({dir.Path()}, "Press any key to continue", output));
  EXPECT_NE(output.find("is a BBS's drop file, not a local login's: not replaced"), std::string::npos) << output;
  EXPECT_NE(ReadText(dir.Path() + "/DOOR.SYS").find("REAL CALLER"), std::string::npos);

  TempDirectory other;
  PipedRun piped = RunWithPipes({"try", other.Path()});
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.err, "zorbella try: plays on a terminal; this is none\n");
  EXPECT_FALSE(fs::exists(other.Path() + "/DOOR.SYS"));
}

// Run as root in a door's directory, the test plays as the directory's owner:
// every file it leaves is one the door's user can go on writing.
TEST(Try, RunAsRootItPlaysAsTheDirectorysOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  TempDirectory dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  ASSERT_EQ(chown(dir.Path().c_str(), 12345, 12345), 0);
  std::string output;
  EXPECT_TRUE(TryShows({dir.Path()}, "Press any key to continue", output)) << output;
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    struct stat st {};
    lstat(entry.path().c_str(), &st);
    EXPECT_EQ(st.st_uid, 12345u) << entry.path();
  }
}

}  // namespace
