// zorbella scores as a sysop meets it: names typed in any case, records of the
// same name, a reset asked about at the terminal, a backup put back, bulletins
// that follow every change, damage reported, a directory that is no door's, and
// root's runs leaving a door directory its own user can still play in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "door_calls.h"
#include "support/door_process.h"

namespace {

namespace fs = std::filesystem;

// Runs the scores command the way a sysop would, through pipes or at a pseudo-terminal, and checks
// its answers, its backups, the bulletins and who owns the files afterwards. The fixture writes a
// score file and a configuration that names three bulletins, so a change to the scores can be
// followed into them. Run and RunOnTerminal differ in what the command has as its input, which
// decides whether a reset asks first. Two tests stand apart from the fixture: one points the
// command at an empty directory, the other needs root and ends with the door playing as its own
// user.
class ScoresForTheSysop : public ::testing::Test {
 protected:
  ScoresForTheSysop() {
    // ANN stands at records 2 and 4 with different counts, so a test can tell which of the two a
    // command touched.
    records = ScoreRecord("JOHN DOE", 3, 1, 0, 250) + ScoreRecord("ANN", 1, 0, 0, 50) +
              ScoreRecord("MARY SMITH", 1, 2, 1, 310) + ScoreRecord("ANN", 0, 1, 0, 60);
    WriteText(Path("ZORSCORE.DAT"), records);
    WriteText(Path("ZORBELL.CFG"), ".\r\nTest BBS\r\n0\r\nZB.TXT\r\nZB.ANS\r\nZB.HTM\r\n");
  }

  std::string Path(const std::string& name) const { return dir.Path() + "/" + name; }

  PipedRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"scores", "--dir", dir.Path()});
    return RunWithPipes(args);
  }

  // The scores command on a pty (its standard input a terminal), typing input.
  int RunOnTerminal(const std::vector<std::string>& args, const std::string& input, std::string& seen) {
    int master = -1, slave = -1;
    // No test expects -1, so a terminal that cannot be opened fails the test.
    if (!OpenTerminalPty(master, slave)) return -1;
    std::vector<std::string> all = {"scores", "--dir", dir.Path()};
    all.insert(all.end(), args.begin(), args.end());
    DoorProcess tool(ZORBELLA_BINARY, all, [&] { BecomeTerminalsProcess(master, slave); });
    // The child has its own copy of this end. If the parent kept one open, the master would not
    // see the terminal close when the tool exits.
    close(slave);
    if (!input.empty()) {
      // The answer is sent only after this read, so seen holds the question first. An empty input
      // means that no question is expected, and nothing is waited for or typed.
      ReadSome(master, seen, 2000);  // the question, when one is asked
      Send(master, input);
    }
    // What the tool prints after the answer is gathered in seen as well, behind the question.
    int status = tool.End(master, &seen);
    close(master);
    return status;
  }

  // Gives the path and not the contents, because restore takes a path; empty when the run named no
  // backup.
  std::string BackupNamed(const PipedRun& run) {
    std::smatch match;
    return std::regex_search(run.out, match, std::regex("backup: (\\S+)")) ? std::string(match[1]) : "";
  }

  TempDirectory dir;
  std::string records;
};

TEST_F(ScoresForTheSysop, ANameMatchesWithoutRegardToCaseAndOneNotFoundNamesTheClosest) {
  PipedRun deleted = Run({"delete", "john doe"});
  EXPECT_EQ(deleted.status, 0) << deleted.err;
  // Deleting by the lower-case name took JOHN DOE alone and kept the others in their order.
  EXPECT_EQ(RecordNames(ReadText(Path("ZORSCORE.DAT"))), (std::vector<std::string>{"ANN", "MARY SMITH", "ANN"}));

  PipedRun missing = Run({"rename", "mary smyth", "MARY"});
  EXPECT_EQ(missing.status, 1);
  // JOHN DOE is already gone, so two names are left to suggest, the nearer one first; ANN appears
  // once although she has two records. Only the start of the message is compared.
  EXPECT_EQ(missing.err.rfind("zorbella scores: no player named \"mary smyth\"; the closest: \"MARY SMITH\", \"ANN\"", 0),
            0u)
      << missing.err;
}

TEST_F(ScoresForTheSysop, RecordPicksOneOfTheRecordsOfTheSameName) {
  PipedRun list = Run({"list", "--csv"});
  // The last column is the record number that --record takes: 2 for the ANN with 50, 4 for the one
  // with 60.
  EXPECT_NE(list.out.find(",\"ANN\",1,0,0,1.000,50,2\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find(",\"ANN\",0,1,0,0.000,60,4\n"), std::string::npos) << list.out;

  // The number and the name must agree. Record 2 exists but is ANN's, so a mistyped number cannot
  // delete another player.
  PipedRun wrong = Run({"delete", "MARY SMITH", "--record", "2"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("record 2 is \"ANN\", not \"MARY SMITH\""), std::string::npos) << wrong.err;
  // 9 is past the last of the four records, 0 is before the first, as numbers start at 1, and x is
  // no number.
  for (const char* bad : {"9", "0", "x"}) EXPECT_EQ(Run({"delete", "ANN", "--record", bad}).status, 1) << bad;
  EXPECT_EQ(ReadText(Path("ZORSCORE.DAT")), records);

  // Record 4 is renamed before record 2 is deleted, because a delete moves the later records up:
  // ANNE would then be record 3.
  PipedRun renamed = Run({"rename", "ann", "ANNE", "--record", "4"});
  EXPECT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_NE(renamed.out.find("renamed 1 record(s) (record 4)"), std::string::npos) << renamed.out;
  PipedRun deleted = Run({"delete", "ANN", "--record", "2"});
  EXPECT_EQ(deleted.status, 0) << deleted.err;
  EXPECT_EQ(ReadText(Path("ZORSCORE.DAT")),
            ScoreRecord("JOHN DOE", 3, 1, 0, 250) + ScoreRecord("MARY SMITH", 1, 2, 1, 310) +
                ScoreRecord("ANNE", 0, 1, 0, 60));
}

TEST_F(ScoresForTheSysop, ResetAtATerminalAsksFirstUnlessYes) {
  std::string seen;
  // The answer ends in a carriage return, the byte the Enter key sends. Declining counts as not
  // done, hence status 1 with the file untouched.
  EXPECT_EQ(RunOnTerminal({"reset"}, "n\r", seen), 1);
  EXPECT_NE(seen.find("Empty the score file of its 4 record(s)? A backup is kept. [y/N]"), std::string::npos)
      << seen;
  EXPECT_NE(seen.find("not reset"), std::string::npos) << seen;
  EXPECT_EQ(ReadText(Path("ZORSCORE.DAT")), records);

  seen.clear();
  EXPECT_EQ(RunOnTerminal({"reset"}, "y\r", seen), 0) << seen;
  EXPECT_EQ(ReadText(Path("ZORSCORE.DAT")), "");

  // The run before emptied the file, so it is filled again to give --yes something to reset.
  WriteText(Path("ZORSCORE.DAT"), records);
  // Without this the question from the earlier run could still be in seen, and the search for
  // [y/N] below would find it.
  seen.clear();
  EXPECT_EQ(RunOnTerminal({"reset", "--yes"}, "", seen), 0) << seen;
  EXPECT_EQ(seen.find("[y/N]"), std::string::npos) << seen;
  EXPECT_EQ(ReadText(Path("ZORSCORE.DAT")), "");
}

TEST_F(ScoresForTheSysop, RestorePutsABackupBackAfterABackupOfWhatItReplaces) {
  // Through pipes there is no terminal to ask at, so the reset goes ahead without --yes.
  PipedRun reset = Run({"reset"});
  ASSERT_EQ(reset.status, 0) << reset.err;
  std::string backup = BackupNamed(reset);
  // One new record stands for play after the reset, so the backup made by the restore can be told
  // from the one being restored.
  WriteText(Path("ZORSCORE.DAT"), ScoreRecord("NEW CALLER", 1, 0, 0, 99));

  PipedRun restore = Run({"restore", backup});
  EXPECT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(ReadText(Path("ZORSCORE.DAT")), records);
  EXPECT_EQ(ReadText(BackupNamed(restore)), ScoreRecord("NEW CALLER", 1, 0, 0, 99));
  // The restore rewrites the bulletins too: MARY SMITH is in the old records and not in the file
  // that was replaced.
  EXPECT_NE(ReadText(Path("ZB.ANS")).find("MARY SMITH"), std::string::npos);

  fs::remove(Path("ZORSCORE.DAT"));
  EXPECT_EQ(Run({"restore", backup}).status, 0) << "a removed score file comes back";
  EXPECT_EQ(ReadText(Path("ZORSCORE.DAT")), records);

  // A path that does not exist and one that is a directory are both refused, and the score file
  // keeps its contents.
  for (const std::string& bad : {Path("NO-SUCH.BAK"), dir.Path()}) {
    PipedRun refused = Run({"restore", bad});
    EXPECT_EQ(refused.status, 1) << bad;
    EXPECT_FALSE(refused.err.empty());
  }
  EXPECT_EQ(ReadText(Path("ZORSCORE.DAT")), records);
}

TEST_F(ScoresForTheSysop, EveryChangeRewritesTheBulletinsAndThePage) {
  // Each change is paired with a name that must be gone from the bulletins after it. For the
  // repair the name stays, and the loop compares the text instead.
  const std::vector<std::pair<std::vector<std::string>, std::string>> changes = {
      {{"delete", "MARY SMITH"}, "MARY SMITH"},
      {{"rename", "JOHN DOE", "JOHNNY"}, "JOHN DOE"},
      {{"check", "--repair"}, "BROKEN"},
      {{"reset"}, "ANN"},
  };
  for (const auto& [args, gone] : changes) {
    // Every pass starts from the same five records, so no change depends on the one before it.
    std::string start = records + ScoreRecord("BROKEN", -1, 0, 0, 900);
    WriteText(Path("ZORSCORE.DAT"), start);
    // Written first so that the bulletins hold the old names; otherwise a name could be missing
    // just because nothing had been written yet.
    ASSERT_EQ(Run({"bulletins"}).status, 0);
    std::string before = ReadText(Path("ZB.TXT"));
    PipedRun run = Run(args);
    // The repair mends the count of -1 but cannot merge the two ANN records, so the check still
    // ends with 1.
    EXPECT_EQ(run.status, args[0] == "check" ? 1 : 0) << args[0] << ": " << run.out << run.err;
    EXPECT_NE(run.out.find("bulletins written"), std::string::npos) << args[0];
    if (args[0] == "check") {  // the repaired record stays, its count below 0 made 0
      EXPECT_NE(ReadText(Path("ZB.TXT")), before);
      continue;
    }
    for (const char* file : {"ZB.TXT", "ZB.ANS", "ZB.HTM"})
      EXPECT_EQ(ReadText(Path(file)).find(gone), std::string::npos) << args[0] << " " << file;
  }
}

TEST_F(ScoresForTheSysop, DamageIsCalledSoByCheckAndListWarnsOfIt) {
  WriteText(Path("ZORSCORE.DAT"), ScoreRecord("JOHN DOE", 3, 1, 0, 250) + ScoreRecord("ANN", -2, 1, 0, 50) + "xy");
  PipedRun check = Run({"check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("damage: 2 stray bytes after the last whole record\n"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("damage: record 2 (ANN): a count below 0\n"), std::string::npos) << check.out;

  // Damage does not stop a list: the rows go to standard output with status 0 and the warnings to
  // standard error, so a script reading the rows does not meet them.
  PipedRun list = Run({"list"});
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find("JOHN DOE"), std::string::npos);
  EXPECT_NE(list.err.find("zorbella scores: warning: damage: record 2 (ANN): a count below 0\n"), std::string::npos)
      << list.err;
  EXPECT_NE(list.err.find("warning: damage: 2 stray bytes"), std::string::npos) << list.err;

  WriteText(Path("ZORSCORE.DAT"), records);
  EXPECT_EQ(Run({"list"}).err, "") << "duplicate names are no damage";
}

TEST(ScoresWhereThereIsNothing, ADirectoryWithoutTheDoorsFilesIsNotDone) {
  TempDirectory empty;
  for (std::vector<std::string> args : {std::vector<std::string>{"list"}, {"check"}, {"reset"}, {"bulletins"}}) {
    // Three words go in front, so the subcommand is args[3] in the messages below.
    args.insert(args.begin(), {"scores", "--dir", empty.Path()});
    PipedRun run = RunWithPipes(args);
    EXPECT_EQ(run.status, 1) << args[3];
    EXPECT_EQ(run.out, "") << args[3];
    EXPECT_NE(run.err.find("no ZORSCORE.DAT and no ZORBELL.CFG here"), std::string::npos) << run.err;
  }
  // A score file of no bytes is enough to make this a door's directory; the configuration is still
  // absent.
  WriteText(empty.Path() + "/ZORSCORE.DAT", "");
  PipedRun list = RunWithPipes({"scores", "--dir", empty.Path(), "list", "--json"});
  EXPECT_EQ(list.status, 0) << "an empty score file is a door no one has played";
  EXPECT_EQ(list.out, "[]\n");
  EXPECT_EQ(RunWithPipes({"scores", "--dir", empty.Path(), "check"}).status, 0);
}

// --- run as root

constexpr unsigned kDoorUser = 12345;

// Every file under dir, with the user owning it.
std::vector<std::pair<std::string, unsigned>> Owners(const std::string& dir) {
  std::vector<std::pair<std::string, unsigned>> owners;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    struct stat st {};
    // lstat reports on a link itself and not on the file it points to. The walk does not yield the
    // starting directory, so that one is not in the result.
    lstat(entry.path().c_str(), &st);
    owners.emplace_back(entry.path().string(), st.st_uid);
  }
  return owners;
}

// The door's user may rewrite the bulletins but create nothing beside them; root
// runs every subcommand; the door, as its user, then plays and writes it all.
TEST(ScoresRunAsRoot, EverySubcommandLeavesADirectoryTheDoorsUserPlaysIn) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  TempDirectory base;
  // The door's user has to pass through this directory to reach the door and the bulletins below
  // it.
  ASSERT_EQ(chmod(base.Path().c_str(), 0755), 0);
  std::string doorDir = base.Path() + "/door", bulletins = base.Path() + "/bulletins";
  fs::create_directories(doorDir);
  fs::create_directories(bulletins);
  PrepareSharedDoor(doorDir, {bulletins + "/ZB.TXT", bulletins + "/ZB.ANS", bulletins + "/ZB.HTM"});
  WriteText(doorDir + "/ZORSCORE.DAT", ScoreRecord("JOHN DOE", 3, 1, 0, 250) + ScoreRecord("ANN", -1, 0, 0, 50) +
                                           ScoreRecord("MARY SMITH", 1, 2, 1, 310));
  // The bulletins must exist beforehand, because their directory stays root's and the door's user
  // cannot create files in it. Only the three files are handed to him.
  for (const char* name : {"ZB.TXT", "ZB.ANS", "ZB.HTM"}) WriteText(bulletins + "/" + name, "");
  for (const auto& [path, owner] : Owners(doorDir)) ASSERT_EQ(lchown(path.c_str(), kDoorUser, kDoorUser), 0);
  for (const char* name : {"ZB.TXT", "ZB.ANS", "ZB.HTM"})
    ASSERT_EQ(chown((bulletins + "/" + name).c_str(), kDoorUser, kDoorUser), 0);
  // Done separately because Owners lists what is inside the directory and not the directory
  // itself.
  ASSERT_EQ(chown(doorDir.c_str(), kDoorUser, kDoorUser), 0);
  std::string nodeDir = PrepareNode(base.Path(), 1, "ALICE ANDERS");

  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"scores", "--dir", doorDir});
    return RunWithPipes(args);
  };
  std::string backup;
  // The order matters: the repair mends ANN's count before she is deleted, and the reset comes
  // just before the restore. Each list is copied, since the elements of a braced list are constant
  // and the restore's argument is replaced.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"list"}, {"check", "--repair"}, {"rename", "john doe", "JOHNNY"},
        {"delete", "ANN"}, {"bulletins"}, {"reset", "--yes"}, {"restore", "BACKUP"}, {"check"}}) {
    // The latest backup named is the reset's, holding JOHNNY and MARY SMITH, and these are the
    // records expected at the end.
    if (args[0] == "restore") args[1] = backup;
    PipedRun done = run(args);
    EXPECT_EQ(done.status, 0) << args[0] << ": " << done.out << done.err;
    std::smatch match;
    if (std::regex_search(done.out, match, std::regex("backup: (\\S+)"))) backup = match[1];
  }
  // Files that root's runs created, such as the backups, must belong to the door's user as well,
  // not just those that were there before.
  for (const auto& [path, owner] : Owners(doorDir)) EXPECT_EQ(owner, kDoorUser) << path;
  for (const auto& [path, owner] : Owners(bulletins)) EXPECT_EQ(owner, kDoorUser) << path;
  EXPECT_EQ(RecordNames(ReadText(doorDir + "/ZORSCORE.DAT")), (std::vector<std::string>{"JOHNNY", "MARY SMITH"}));

  // The real proof of the ownership checks: the door runs under the user's own id and has to write
  // the score file and the bulletins that root's runs have handled.
  EXPECT_EQ(PlayACallAs(kDoorUser, kDoorUser, doorDir, nodeDir), 0) << ReadText(nodeDir + "/stderr.txt");
  // A new caller's record goes after the restored ones.
  EXPECT_EQ(RecordNames(ReadText(doorDir + "/ZORSCORE.DAT")),
            (std::vector<std::string>{"JOHNNY", "MARY SMITH", "ALICE ANDERS"}));
  for (const char* name : {"ZB.TXT", "ZB.ANS", "ZB.HTM"})
    EXPECT_NE(ReadText(bulletins + "/" + name).find("ALICE ANDERS"), std::string::npos) << name;
}

}  // namespace
