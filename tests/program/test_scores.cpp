// zorbella scores, run as the sysop runs it: every subcommand on a populated
// score file, its arguments, and all of them at work while two nodes play.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "door_calls.h"
#include "support/door_process.h"
#include "support/node_processes.h"

namespace {

namespace fs = std::filesystem;

// Runs the zorbella scores command as a child process on files in a temporary directory and judges
// it by exit status, printed text and the bytes left on disk. The fixture writes a fresh
// four-record score file for each test, Run puts the directory option before a test's own
// arguments, and BackupOf follows the path a run printed to the backup it made. Status 0 means
// done, 1 a refusal or a finding, and 2 arguments that make no sense. The last test stands outside
// the fixture: it builds a shared door directory, starts two nodes on it and runs the tool against
// the same file until both have finished.
class Scores : public ::testing::Test {
 protected:
  Scores() {
    // The names are awkward ones: quotes and angle brackets need escaping in JSON and HTML, byte
    // 0x90 has to come out as É, and the bell character 0x07 has to be shown as a question mark.
    // File order gives the record numbers 1 to 4, while rank by high score is MARY 310, JOHN 250,
    // JOSÉ 100, BELL 80.
    records = ScoreRecord("JOHN DOE", 3, 1, 0, 250) + ScoreRecord("MARY \"Q\" <SMITH>", 1, 2, 1, 310) +
              ScoreRecord("JOS\x90", 5, 0, 0, 100) + ScoreRecord("BELL\x07MAN", 0, 4, 0, 80);
    WriteText(Path("ZORSCORE.DAT"), records);
  }

  std::string Path(const std::string& name) const { return dir.Path() + "/" + name; }

  // The arguments are taken by value, so the insertion leaves the caller's list alone. Options
  // such as --board therefore follow --dir and still come before the subcommand.
  PipedRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"scores", "--dir", dir.Path()});
    return RunWithPipes(args);
  }

  // The backup a run named ("backup: PATH"), read back; empty when none.
  std::string BackupOf(const PipedRun& run) {
    // The path is read up to the first white space, so it relies on a directory name without
    // blanks.
    std::smatch match;
    if (!std::regex_search(run.out, match, std::regex("backup: (\\S+)"))) return "";
    std::string name = match[1];
    // The name carries eight digits, a dash and six digits, then perhaps a further number. A wrong
    // name is reported, but the backup is still read, so the caller's comparison runs too.
    EXPECT_TRUE(std::regex_search(name, std::regex("/ZORSCORE\\.\\d{8}-\\d{6}(-\\d+)?\\.BAK$"))) << name;
    return ReadText(name);
  }

  TempDirectory dir;
  std::string records;
};

TEST_F(Scores, ListShowsEveryPlayerRankedByScoreOrWins) {
  PipedRun byScore = Run({"list"});
  EXPECT_EQ(byScore.status, 0) << byScore.err;
  // Ties count as games in the percentage: 1 won of 1 + 2 + 1 is .250. The first number is the
  // rank and the last one the place in the file, here rank 1 for record 2.
  EXPECT_NE(byScore.out.find("   1  MARY \"Q\" <SMITH>              1     2     1   .250      310       2\n"),
            std::string::npos)
      << byScore.out;
  EXPECT_NE(byScore.out.find("   3  JOSÉ                          5     0     0  1.000      100       3\n"),
            std::string::npos)
      << byScore.out;
  EXPECT_NE(byScore.out.find("   4  BELL?MAN"), std::string::npos) << byScore.out;

  PipedRun byWins = Run({"list", "--by", "wins"});
  EXPECT_EQ(byWins.status, 0);
  // JOSÉ has 5 wins and JOHN DOE 3, so ranking by wins turns round the order that the high scores
  // 100 and 250 gave.
  EXPECT_NE(byWins.out.find("   1  JOSÉ"), std::string::npos) << byWins.out;
  EXPECT_NE(byWins.out.find("   2  JOHN DOE"), std::string::npos) << byWins.out;
}

TEST_F(Scores, ListForScriptsAsJsonAndCsv) {
  PipedRun json = Run({"list", "--json"});
  EXPECT_EQ(json.status, 0);
  // JSON allows no number that begins with a point, hence 0.250 here against .250 in the table.
  EXPECT_NE(json.out.find("{\"rank\": 1, \"name\": \"MARY \\\"Q\\\" <SMITH>\", \"won\": 1, \"lost\": 2, \"tied\": 1, "
                          "\"pct\": 0.250, \"hiscore\": 310, \"record\": 2}"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"name\": \"BELL?MAN\""), std::string::npos);
  EXPECT_EQ(json.out.front(), '[');

  PipedRun csv = Run({"list", "--csv", "--by", "wins"});
  EXPECT_EQ(csv.status, 0);
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // output begins with the header and the first row.
  EXPECT_EQ(csv.out.rfind("rank,name,won,lost,tied,pct,hiscore,record\n1,\"JOSÉ\",5,0,0,1.000,100,3\n", 0), 0u) << csv.out;
}

TEST_F(Scores, AMissingScoreFileIsAnEmptyList) {
  fs::remove(Path("ZORSCORE.DAT"));
  // With the score file gone, the configuration is what marks the directory as a door's; without
  // either file the command refuses to list.
  WriteText(Path("ZORBELL.CFG"), ".\r\nTest BBS\r\n0\r\nNONE\r\nNONE\r\n");  // a door no caller has played yet
  PipedRun json = Run({"list", "--json"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out, "[]\n");
  // Listing must not create the file it failed to find.
  EXPECT_FALSE(fs::exists(Path("ZORSCORE.DAT")));
}

TEST_F(Scores, RenameChangesOnlyTheNameBytes) {
  PipedRun run = Run({"rename", "JOHN DOE", "JOHNNY"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::string expected = records;
  // The name field is 25 bytes padded with blanks: 6 letters and 19 blanks. The padding also wipes
  // the end of the longer old name, and the counts from byte 25 on stay as they were.
  expected.replace(0, 25, std::string("JOHNNY") + std::string(19, ' '));
  EXPECT_EQ(ReadText(Path("ZORSCORE.DAT")), expected);
}

TEST_F(Scores, RenameOntoANameThatIsThereOrOfANameNotThereIsRefused) {
  // JOSÉ is typed here in UTF-8 while the file holds the single byte 0x90, so the clash is found
  // only if the two are brought to one form before they are compared. The arguments are well
  // formed, which is why the status is 1 and not 2.
  for (std::vector<std::string> args : {std::vector<std::string>{"rename", "JOHN DOE", "JOSÉ"},
                                        std::vector<std::string>{"rename", "NOBODY", "SOMEBODY"},
                                        std::vector<std::string>{"delete", "nobody at all"}}) {
    PipedRun run = Run(args);
    EXPECT_EQ(run.status, 1) << args[1];
    EXPECT_FALSE(run.err.empty());
  }
  EXPECT_EQ(ReadText(Path("ZORSCORE.DAT")), records);
}

TEST_F(Scores, DeleteRemovesTheRecordAfterABackupAndKeepsTheRestByteForByte) {
  WriteText(Path("ZORSCORE.DAT"), records + "xyz");  // a trailing partial record
  PipedRun run = Run({"delete", "MARY \"Q\" <SMITH>"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(BackupOf(run), records + "xyz");
  // A record is 33 bytes, so MARY, the second, fills bytes 33 to 65 and the rest resumes at 66.
  // The stray tail moves up with the records; dropping it is left to the repair.
  EXPECT_EQ(ReadText(Path("ZORSCORE.DAT")), records.substr(0, 33) + records.substr(66) + "xyz");
}

TEST_F(Scores, ResetEmptiesTheFileInPlaceKeepingOwnerAndModeAfterADatedBackup) {
  chmod(Path("ZORSCORE.DAT").c_str(), 0640);
  // Only root can give a file away. With a foreign owner set, a file that root's run had created
  // anew would show up as root's; for other users the owner check compares their own id with
  // itself.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(Path("ZORSCORE.DAT").c_str(), 12345, 12345), 0);
  }
  struct stat before {};
  stat(Path("ZORSCORE.DAT").c_str(), &before);

  PipedRun run = Run({"reset"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(BackupOf(run), records);
  struct stat after {};
  stat(Path("ZORSCORE.DAT").c_str(), &after);
  EXPECT_EQ(after.st_size, 0);
  // The same inode shows that the file was emptied where it stands and not replaced by another
  // one, so a node that already has it open goes on using the real score file.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_mode, before.st_mode);
}

TEST_F(Scores, CheckReportsWhatIsWrongAndRepairFixesWhatItCanAfterABackup) {
  PipedRun clean = Run({"check"});
  EXPECT_EQ(clean.status, 1);  // BELL^GMAN has a control character
  WriteText(Path("ZORSCORE.DAT"), ScoreRecord("JOHN DOE", 3, 1, 0, 250) + ScoreRecord("ANN", -2, 1, 0, 50) +
                                      ScoreRecord("TAB\tBY", 1, 1, 1, 10) + "xy");
  PipedRun check = Run({"check"});
  EXPECT_EQ(check.status, 1);
  // Records are numbered from 1, and the tab in the third name is printed as a question mark.
  for (const char* finding : {"2 stray bytes", "record 2 (ANN): a count below 0", "record 3 (TAB?BY): control"})
    EXPECT_NE(check.out.find(finding), std::string::npos) << check.out;

  PipedRun repair = Run({"check", "--repair"});
  EXPECT_EQ(repair.status, 0) << repair.out;
  // 3 records of 33 bytes and 2 stray ones make 101, so the backup was taken before the repair cut
  // the tail.
  EXPECT_EQ(BackupOf(repair).size(), 3u * 33 + 2);
  // The repair raises the count of -2 to 0, writes a question mark over the tab and drops the
  // stray bytes; the sound record keeps its bytes.
  EXPECT_EQ(ReadText(Path("ZORSCORE.DAT")), ScoreRecord("JOHN DOE", 3, 1, 0, 250) + ScoreRecord("ANN", 0, 1, 0, 50) +
                                                ScoreRecord("TAB?BY", 1, 1, 1, 10));
  EXPECT_EQ(Run({"check"}).status, 0);
}

TEST_F(Scores, CheckFindsDuplicateNamesWhichRepairCannotMerge) {
  WriteText(Path("ZORSCORE.DAT"), ScoreRecord("ANN", 1, 0, 0, 50) + ScoreRecord("ANN", 0, 1, 0, 60));
  PipedRun repair = Run({"check", "--repair"});
  // Status 1 after a repair says that something is still wrong. Both records must remain, because
  // choosing or adding up their counts is not the tool's to decide.
  EXPECT_EQ(repair.status, 1);
  EXPECT_NE(repair.out.find("\"ANN\": 2 records"), std::string::npos) << repair.out;
  EXPECT_EQ(RecordNames(ReadText(Path("ZORSCORE.DAT"))).size(), 2u);
}

TEST_F(Scores, BulletinsRewritesBothBulletinsAndThePageFromTheConfiguration) {
  // The last three lines name the plain bulletin, the colour bulletin and the page; bare names
  // land in the door's directory.
  WriteText(Path("ZORBELL.CFG"), ".\r\nTest BBS\r\n0\r\nZB.TXT\r\nZB.ANS\r\nZB.HTM\r\n");
  PipedRun run = Run({"bulletins"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadText(Path("ZB.TXT")).substr(0, 3), "\x0c\r\n");
  EXPECT_NE(ReadText(Path("ZB.ANS")).find("MARY \"Q\" <SMITH>"), std::string::npos);
  // The page has the quotes and angle brackets as entities, while the bulletin above carries the
  // name as it is.
  EXPECT_NE(ReadText(Path("ZB.HTM")).find("MARY &quot;Q&quot; &lt;SMITH&gt;"), std::string::npos);
}

TEST_F(Scores, BulletinsSaysWhyWhenTheConfigurationCannotBeRead) {
  PipedRun missing = Run({"bulletins"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("ZORBELL.CFG: not found or not readable"), std::string::npos) << missing.err;
  // This configuration ends before the lines that name the bulletins, so reading it fails partway,
  // a different error from a file that is not there.
  WriteText(Path("ZORBELL.CFG"), ".\r\nTest BBS\r\n0\r\n");
  PipedRun shortFile = Run({"bulletins"});
  EXPECT_EQ(shortFile.status, 1);
  EXPECT_NE(shortFile.err.find("error 62"), std::string::npos) << shortFile.err;
  EXPECT_FALSE(fs::exists(Path("NONE")));
}

TEST_F(Scores, ABoardsFilesAreInBoardsTagUnderTheDirectory) {
  fs::create_directories(Path("BOARDS/AB1"));
  WriteText(Path("BOARDS/AB1/ZORSCORE.DAT"), ScoreRecord("BOARD CALLER", 1, 0, 0, 99));
  // The tag is typed in lower case but the directory is BOARDS/AB1. The exact output, one row
  // only, also shows that the four records of the main directory's file were not read.
  PipedRun list = Run({"--board", "ab1", "list", "--csv"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, "rank,name,won,lost,tied,pct,hiscore,record\n1,\"BOARD CALLER\",1,0,0,1.000,99,1\n");
  PipedRun bulletins = Run({"--board", "AB1", "bulletins"});
  EXPECT_EQ(bulletins.status, 0) << bulletins.err;
  // No configuration was written for this board, so the bulletins go under these names in the
  // board's own directory.
  for (const char* name : {"ZORBUL.TXT", "ZORBUL.ANS", "ZORBUL.HTM"})
    EXPECT_TRUE(fs::exists(Path(std::string("BOARDS/AB1/") + name))) << name;
}

TEST_F(Scores, AScoreFileLinkAnotherUserPlantedInASharedDirectoryIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  WriteText(Path("victim.dat"), records);
  fs::remove(Path("ZORSCORE.DAT"));
  // A directory that anyone may write to, with the sticky bit, is like the system's temporary
  // directory, where another user could place such a link.
  ASSERT_EQ(chmod(dir.Path().c_str(), 01777), 0);
  ASSERT_EQ(symlink(Path("victim.dat").c_str(), Path("ZORSCORE.DAT").c_str()), 0);
  // lchown changes the link itself; chown would follow it and give away victim.dat instead.
  ASSERT_EQ(lchown(Path("ZORSCORE.DAT").c_str(), 12345, 12345), 0);
  PipedRun run = Run({"reset"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("ZORSCORE.DAT: a symbolic link owned by another user, not followed"), std::string::npos)
      << run.err;
  EXPECT_EQ(ReadText(Path("victim.dat")), records);
}

TEST_F(Scores, BadArgumentsAreStatus2WithTheUsage) {
  // The empty list leaves just the program's directory option and no subcommand. The long name has
  // 37 characters against a limit of 25, and the tags fail by their length and by the hyphen.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"frobnicate"},
      {"list", "--by", "losses"},
      {"list", "--json", "--csv"},
      {"list", "--sideways"},
      {"rename", "JOHN DOE"},
      {"rename", "JOHN DOE", "A NAME MUCH LONGER THAN 25 CHARACTERS"},
      {"delete"},
      {"--board", "TOOLONGTAG", "list"},
      {"--board", "A-B", "list"},
      {"--board"},
  };
  for (const auto& args : bad) {
    PipedRun run = Run(args);
    std::string shown = args.empty() ? "(none)" : args[0] + (args.size() > 1 ? " " + args[1] : "");
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_NE(run.err.find("; see zorbella scores --help\n"), std::string::npos) << shown;
    // The first line break must be the last character. On empty output both sides would be equal,
    // since the size less one wraps round to npos; the expectation before this one rules that out.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << shown << ": one line";
  }
  EXPECT_EQ(ReadText(Path("ZORSCORE.DAT")), records);
}

// --- while nodes play

constexpr int kPlayerRecords = 40;
constexpr int kCallsEach = 3;

// The names run from PLAYER 100 to PLAYER 139, all of one length, so none is the beginning of
// another.
std::string PlayerName(int n) { return "PLAYER " + std::to_string(100 + n); }

// Two nodes play kCallsEach calls each while every subcommand runs against the
// same file; afterwards no record is lost: each is in the file or in the backup
// that the subcommand which took it away named.
TEST(ScoresWhileNodesPlay, EverySubcommandWorksAndNothingIsLost) {
  TempDirectory base;
  std::string doorDir = base.Path() + "/door";
  fs::create_directories(doorDir);
  PrepareSharedDoor(doorDir, {"ZORBUL.TXT", "ZORBUL.ANS", "ZORBUL.HTM"});
  std::string records;
  // The counts follow from n, so the loop at the end can rebuild each record: n = 5 gives 3 won, 1
  // lost, 1 tied and a high score of 55. None is below zero, so a check has nothing to report in
  // these records.
  for (int n = 0; n < kPlayerRecords; ++n) records += ScoreRecord(PlayerName(n), 1 + n % 3, n % 4, n % 2, 50 + n);
  WriteText(doorDir + "/ZORSCORE.DAT", records);
  const std::string callers[] = {"ALICE ANDERS", "BOB BAKER"};
  std::string nodeDirs[2];
  for (int node = 0; node < 2; ++node) nodeDirs[node] = PrepareNode(base.Path(), node + 1, callers[node]);

  // The nodes start here, so the score file and both node directories have to be ready before this
  // line. A node reports its end by writing a file named done; one that fails returns without it.
  NodeProcesses nodes(2, [&](int node) {
    for (int call = 0; call < kCallsEach; ++call)
      if (PlayACall(doorDir, nodeDirs[node], {}) != 0) return 1;
    WriteText(nodeDirs[node] + "/done", "");
    return 0;
  });

  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"scores", "--dir", doorDir});
    return RunWithPipes(args);
  };
  // The rename and the delete come before the reset, so the reset's backup already shows both.
  EXPECT_EQ(run({"rename", PlayerName(1), "RENAMED ONE"}).status, 0);
  PipedRun deleted = run({"delete", PlayerName(2)});
  EXPECT_EQ(deleted.status, 0) << deleted.err;
  bool reset = false;
  PipedRun resetRun;
  // A node that failed never writes its done file; the deadline then ends the loop, and the
  // failure is reported by ExpectAllSucceeded.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!(fs::exists(nodeDirs[0] + "/done") && fs::exists(nodeDirs[1] + "/done")) &&
         std::chrono::steady_clock::now() < deadline) {
    for (std::vector<std::string> args : {std::vector<std::string>{"list"}, {"list", "--json"},
                                          {"list", "--csv", "--by", "wins"}, {"bulletins"}}) {
      PipedRun read = run(args);
      EXPECT_EQ(read.status, 0) << args[0] << ": " << read.err;
    }
    for (std::vector<std::string> args : {std::vector<std::string>{"check"}, {"check", "--repair"}}) {
      PipedRun check = run(args);
      EXPECT_EQ(check.status, 0) << check.out << check.err;  // never a torn record
    }
    // The reset runs in the first pass alone, after the reads and checks have met the filled file.
    // The count below reads one reset backup, so a second reset would put records where it does
    // not look.
    if (!reset) {
      resetRun = run({"reset"});
      EXPECT_EQ(resetRun.status, 0) << resetRun.err;
      reset = true;
    }
  }
  ASSERT_NO_FATAL_FAILURE(nodes.ExpectAllSucceeded());

  auto backupOf = [](const PipedRun& r) {
    std::smatch match;
    return std::regex_search(r.out, match, std::regex("backup: (\\S+)")) ? ReadText(match[1]) : std::string();
  };
  // Read only now that the nodes have ended, when nobody changes the file any more.
  std::string afterReset = ReadText(doorDir + "/ZORSCORE.DAT");
  std::string beforeReset = backupOf(resetRun);
  EXPECT_EQ(afterReset.size() % 33, 0u);
  EXPECT_EQ(beforeReset.size() % 33, 0u);
  // The list joins the names from before and after the reset and keeps repeats, so a name counted
  // twice is noticed; the set below only answers whether a name is there.
  std::vector<std::string> kept = RecordNames(beforeReset);
  for (const std::string& name : RecordNames(afterReset)) kept.push_back(name);
  std::set<std::string> names(kept.begin(), kept.end());

  // The rename before it changed a name and not the number of records, so the delete's backup
  // still holds 40.
  EXPECT_EQ(RecordNames(backupOf(deleted)).size(), static_cast<size_t>(kPlayerRecords));
  EXPECT_EQ(names.count(PlayerName(2)), 0u);
  EXPECT_EQ(names.count(PlayerName(1)), 0u);
  EXPECT_EQ(names.count("RENAMED ONE"), 1u);
  // Starts at 3 because 1 was renamed and 2 deleted.
  for (int n = 3; n < kPlayerRecords; ++n) {
    EXPECT_EQ(std::count(kept.begin(), kept.end(), PlayerName(n)), 1) << PlayerName(n);
    // the record itself unchanged: found with its bytes in the backup
    EXPECT_NE(beforeReset.find(ScoreRecord(PlayerName(n), 1 + n % 3, n % 4, n % 2, 50 + n)), std::string::npos);
  }
  // A caller may have a record on both sides of the reset, having played before and after it, so
  // he is looked up in the set and not counted in the list.
  for (const std::string& caller : callers) EXPECT_EQ(names.count(caller), 1u) << caller;
}

}  // namespace
