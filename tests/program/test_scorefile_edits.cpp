// The sysop's tools editing ZORSCORE.DAT while nodes play and while they are
// killed: every player keeps one record with every game he finished, and a tool
// stopped at any point leaves the old file or the new one, byte for byte, once
// the next program has opened it.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "records/score_journal.h"
#include "game/player_records.h"
#include "game/turns.h"
#include "records/scorefile.h"
#include "records/records_fixture.h"
#include "support/child_process.h"
#include "support/door_process.h"
#include "support/installed_programs.h"
#include "support/node_processes.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNodes = 10;
constexpr int kGamesEach = 40;
constexpr int kDecoys = 30;

std::string PlayerName(int node) { return "PLAYER " + std::to_string(node); }
std::string DecoyName(int n) { return "DECOY " + std::to_string(n); }

std::string TrimmedName(const std::string& bytes, size_t at) {
  std::string name = bytes.substr(at, 25);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

int16_t Int16At(const std::string& bytes, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

class ScoreFileEdits : public RecordsTest {
 protected:
  std::string AckPath(int node) const { return machine.Dir() + "/ack" + std::to_string(node); }

  // One node's caller plays kGamesEach games, each won, with a pause where the
  // game would be; after each save one byte goes to his acknowledgement file.
  int PlayOnNode(int node) {
    DoorSession.FullName = PlayerName(node);
    std::mt19937 random(static_cast<unsigned>(node * 7919 + 1));
    int ack = open(AckPath(node).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    try {
      for (int game = 0; game < kGamesEach; ++game) {
        LoadPlayer();
        usleep(static_cast<useconds_t>(random() % 4000));
        recordBuffer = PlayerRecord{FixedName(DoorSession.FullName), AddOneGame(CallerStats.won), CallerStats.lost,
                                    CallerStats.tied, std::max<int16_t>(CallerStats.hiScore, 100)};
        GameState.callerTotal = 100;
        SavePlayer();
        if (write(ack, "g", 1) != 1) return 4;
      }
    } catch (...) {
      return 2;
    }
    return 0;
  }

  PipedRun Tool(std::vector<std::string> args) {
    args.insert(args.begin(), {"scores", "--dir", machine.Dir()});
    return RunWithPipes(args);
  }

  void RemoveBackups() {
    for (const auto& entry : fs::directory_iterator(machine.Dir()))
      if (entry.path().extension() == ".BAK") fs::remove(entry.path());
  }
};

// Decoys stand between the players, so a delete moves the players' records;
// two of them carry counts below zero for the repair to mend.
std::string StartingFile() {
  std::string bytes;
  for (int n = 0; n < kDecoys; ++n) {
    bytes += RecordBytes(DecoyName(n), 1, static_cast<int16_t>(n % 5 == 0 ? -1 : 1), 0, 10);
    if (n % 3 == 0 && n / 3 < kNodes) bytes += RecordBytes(PlayerName(n / 3), 0, 1, 0, 50);
  }
  return bytes;
}

TEST_F(ScoreFileEdits, NodesPlayAndAreKilledWhileToolsRenameDeleteAndRepairAndEveryGameStaysCounted) {
  WriteScoreFile(StartingFile());
  std::set<std::string> decoys;
  for (int n = 0; n < kDecoys; ++n) decoys.insert(DecoyName(n));

  std::mt19937 random(20270102);
  std::set<int> killed;
  {
    NodeProcesses nodes(kNodes, [this](int node) { return PlayOnNode(node); });
    for (int round = 0; round < 45; ++round) {
      std::vector<std::string> names(decoys.begin(), decoys.end());
      const std::string& decoy = names[random() % names.size()];
      switch (round % 3) {
        case 0: {
          std::string renamed = "RENAMED " + std::to_string(round);
          ASSERT_EQ(Tool({"rename", decoy, renamed}).status, 0);
          decoys.erase(decoy);
          decoys.insert(renamed);
          break;
        }
        case 1:
          ASSERT_EQ(Tool({"delete", decoy}).status, 0);
          decoys.erase(decoy);
          break;
        default:
          Tool({"check", "--repair"});
      }
      if (round % 10 == 4) {
        int node = static_cast<int>(random() % kNodes);
        nodes.Kill(node);
        killed.insert(node);
      }
      usleep(20000);
    }
    ASSERT_NO_FATAL_FAILURE(nodes.ExpectAllSucceeded());
  }

  std::string file = ScoreFile();
  ASSERT_EQ(file.size() % 33, 0u);
  std::map<std::string, int> seen;
  std::map<std::string, int16_t> won;
  for (size_t at = 0; at < file.size(); at += 33) {
    std::string name = TrimmedName(file, at);
    ++seen[name];
    won[name] = Int16At(file, at + 25);
    if (name.rfind("PLAYER ", 0) == 0) {
      EXPECT_EQ(Int16At(file, at + 27), 1) << name << ": lost";
    }
  }
  for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name;
  for (int node = 0; node < kNodes; ++node) {
    std::string name = PlayerName(node);
    int acknowledged = static_cast<int>(fs::file_size(AckPath(node)));
    ASSERT_EQ(seen.count(name), 1u) << name;
    if (killed.count(node) == 0) {
      EXPECT_EQ(won[name], kGamesEach) << name;
    } else {  // killed between his save and its acknowledgement, at most once
      EXPECT_GE(won[name], acknowledged) << name;
      EXPECT_LE(won[name], acknowledged + 1) << name;
    }
  }
  std::set<std::string> others;
  for (const auto& [name, count] : seen)
    if (name.rfind("PLAYER ", 0) != 0) others.insert(name);
  EXPECT_EQ(others, decoys);
}

// The door finds the journal of an edit that was stopped and finishes it before
// it reads a record; a journal cut short was stopped before the edit began.
TEST_F(ScoreFileEdits, TheDoorFinishesAJournalledEditAndDropsAJournalCutShort) {
  std::string before = RecordBytes("ANN", 1, 0, 0, 10) + RecordBytes("JOHN DOE", 2, 0, 0, 20) +
                       RecordBytes("CID", 3, 0, 0, 30);
  std::string after = RecordBytes("ANN", 1, 0, 0, 10) + RecordBytes("CID", 3, 0, 0, 30);
  std::string journal = JournalBytes(EditBetween(before, after));
  // stopped after the first write, before the file was cut
  WriteScoreFile(after + before.substr(66));
  machine.WriteFile("ZORSCORE.JNL", journal);
  LoadPlayer();
  EXPECT_EQ(callerRecordNo, 0);
  EXPECT_EQ(ScoreFile(), after);
  EXPECT_FALSE(machine.FileExists("ZORSCORE.JNL"));

  WriteScoreFile(before);
  machine.WriteFile("ZORSCORE.JNL", journal.substr(0, journal.size() - 1));
  LoadPlayer();
  EXPECT_EQ(callerRecordNo, 2);
  EXPECT_EQ(ScoreFile(), before);
  EXPECT_FALSE(machine.FileExists("ZORSCORE.JNL"));
}

TEST(ScoreJournal, AnEditComesBackWholeFromItsJournalAndNotFromAnyPartOfIt) {
  std::string before = RecordBytes("A", 1, 1, 1, 1) + RecordBytes("B", 2, 2, 2, 2) + RecordBytes("C", 3, 3, 3, 3);
  std::string after = RecordBytes("A", 1, 1, 1, 1) + RecordBytes("C", 3, 3, 3, 3) + RecordBytes("D", 4, 4, 4, 4);
  ScoreEdit edit = EditBetween(before, after);
  ASSERT_EQ(edit.pieces.size(), 1u);
  EXPECT_EQ(edit.pieces[0].offset, 33u);
  EXPECT_EQ(EditedBytes(before, edit), after);
  EXPECT_EQ(EditedBytes(before + "xy", EditBetween(before + "xy", before)), before);
  std::string journal = JournalBytes(edit);
  ScoreEdit back;
  ASSERT_TRUE(EditFromJournal(journal, back));
  EXPECT_EQ(EditedBytes(before, back), after);
  for (size_t cut = 0; cut < journal.size(); ++cut) EXPECT_FALSE(EditFromJournal(journal.substr(0, cut), back)) << cut;
  std::string flipped = journal;
  flipped[20] ^= 1;
  EXPECT_FALSE(EditFromJournal(flipped, back));
  EXPECT_EQ(ScoreJournalName("BOARDS\\ABC\\ZORSCORE.DAT"), "BOARDS\\ABC\\ZORSCORE.JNL");
  EXPECT_EQ(ScoreJournalName("./x.y/ZORSCORE"), "./x.y/ZORSCORE.JNL");
}

// Each editing subcommand on a file of 30,000 records with some damage, and the
// file it makes when it runs to its end.
struct ToolEdit {
  std::vector<std::string> args;
  std::string after;
};

class KilledTool : public ScoreFileEdits {
 protected:
  void SetUp() override {
    for (int n = 0; n < 30000; ++n) {
      old += RecordBytes(DecoyName(n), 1, static_cast<int16_t>(n == 7 || n == 20000 ? -3 : 2), 1, 9);
    }
    old += "tail";  // stray bytes for the repair
    edits = {{{"delete", DecoyName(5)}, ""},
             {{"rename", DecoyName(29999), "SOMEONE ELSE"}, ""},
             {{"reset"}, ""},
             {{"check", "--repair"}, ""}};
    for (ToolEdit& edit : edits) {
      WriteScoreFile(old);
      auto start = std::chrono::steady_clock::now();
      ASSERT_EQ(Tool(edit.args).status, 0) << edit.args[0];
      runSeconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      edit.after = ScoreFile();
      ASSERT_NE(edit.after, old) << edit.args[0];
    }
  }

  std::vector<std::string> ToolArgs(const ToolEdit& edit) const {
    std::vector<std::string> args = {"scores", "--dir", machine.Dir()};
    args.insert(args.end(), edit.args.begin(), edit.args.end());
    return args;
  }

  // After a killed run: the next program to open the file (here a check)
  // finishes or drops what was begun, and the file is the old one or the new.
  void ExpectOldOrNew(const ToolEdit& edit, const std::string& when) {
    PipedRun check = Tool({"check"});
    ASSERT_TRUE(check.status == 0 || check.status == 1) << check.err;
    std::string now = ScoreFile();
    bool isOld = now == old;
    bool isNew = now == edit.after;
    ASSERT_TRUE(isOld || isNew) << edit.args[0] << " killed " << when << ": " << now.size() << " bytes";
    EXPECT_FALSE(fs::exists(machine.Dir() + "/ZORSCORE.JNL")) << edit.args[0] << " killed " << when;
    ++(isOld ? endedOld : endedNew);
    WriteScoreFile(old);
    RemoveBackups();
  }

  std::string old;
  std::vector<ToolEdit> edits;
  std::vector<double> runSeconds;
  int endedOld = 0;
  int endedNew = 0;
};

// Kills each editing subcommand at a random moment, over and over.
TEST_F(KilledTool, AtRandomMomentsItLeavesTheOldFileOrTheNewByteForByte) {
  std::mt19937 random(42);
  WriteScoreFile(old);
  for (int trial = 0; trial < 200; ++trial) {
    size_t e = static_cast<size_t>(trial) % edits.size();
    int null = open("/dev/null", O_WRONLY);
    {
      DoorProcess tool(ZORBELLA_BINARY, ToolArgs(edits[e]), [null] {
        dup2(null, 1);
        dup2(null, 2);
      });
      usleep(random() % (static_cast<unsigned>(runSeconds[e] * 1.3e6) + 1));
      tool.Signal(SIGKILL);
      tool.End();
    }
    close(null);
    ASSERT_NO_FATAL_FAILURE(ExpectOldOrNew(edits[e], "at random, trial " + std::to_string(trial)));
  }
  std::printf("killed at random: %d ended old, %d new\n", endedOld, endedNew);
}

// Kills each editing subcommand as it is about to make each of its writes,
// truncations, syncs and removals in turn (strace's signal injection), so every
// step between two changes of the disk is a place it dies at.
TEST_F(KilledTool, BeforeEachOfItsWritesItLeavesTheOldFileOrTheNewByteForByte) {
  SKIP_UNLESS_INSTALLED("strace", "strace");
  WriteScoreFile(old);
  int trials = 0;
  for (const ToolEdit& edit : edits) {
    for (const char* call : {"write", "pwrite64", "ftruncate", "fsync", "unlink"}) {
      for (int n = 1; n <= 60; ++n) {
        std::vector<std::string> args = {"-qq", "-o", "/dev/null", "-e",
                                         "inject=" + std::string(call) + ":signal=SIGKILL:when=" + std::to_string(n),
                                         ZORBELLA_BINARY};
        std::vector<std::string> tool = ToolArgs(edit);
        args.insert(args.end(), tool.begin(), tool.end());
        PipedRun run = RunProgramWithPipes(InstalledProgram("strace"), args);
        bool killed = run.status == 128 + SIGKILL;
        std::string when = "before " + std::string(call) + " number " + std::to_string(n);
        ASSERT_NO_FATAL_FAILURE(ExpectOldOrNew(edit, when));
        ++trials;
        if (!killed) break;  // it ran to its end: no such call left
      }
    }
  }
  std::printf("%d trials: %d ended old, %d new\n", trials, endedOld, endedNew);
}

}  // namespace
