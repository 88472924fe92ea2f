// The two bulletins, byte for byte, and what is left when writing one fails.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "game/zorbella.h"
#include "pc/services/program.h"
#include "game/player_records.h"
#include "records/bulletins.h"
#include "records_fixture.h"

namespace {

const std::string kCrLf = "\r\n";
const std::string kRule = "     " + std::string(70, '-') + kCrLf;
const std::string kHeader = "      Player Name                Won    Lost    Tie     Pct   HiScore ";
const std::string kHiScoreTitle = std::string(33, ' ') + "Top 5 HiScores" + kCrLf;
const std::string kWinPctTitle = std::string(29, ' ') + "Top 5 W/L Percentages" + kCrLf;

class BulletinsTest : public RecordsTest {
 protected:
  BulletinsTest() {
    standingsPaths.PlainBulletin = "ZORBULL.TXT";
    standingsPaths.AnsiBulletin = "ZORBULL.ANS";
  }

  std::set<std::string> FilesInDir(const std::string& dir) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(BulletinsTest, PlainBulletinWithTwoPlayers) {
  WriteScoreFile(RecordBytes("JOHN DOE", 3, 1, 0, 250) + RecordBytes("Mary Smith", 1, 2, 1, 310));
  WritePlainBulletin(standingsPaths.PlainBulletin);

  std::string expected =
      "\x0c\r\n"
      "     ------------------------------ ZORBELLA ------------------------------\r\n"
      "\r\n" +
      kHiScoreTitle + kRule + "     " + kHeader + kCrLf + kRule +
      "        1  Mary Smith                   1       2      1    .250      310\r\n"
      "        2  JOHN DOE                     3       1      0    .750      250\r\n"
      "\r\n\r\n\r\n"
      "\r\n\r\n" +
      kWinPctTitle + kRule + "     " + kHeader + kCrLf + kRule +
      "        1  JOHN DOE                     3       1      0    .750      250\r\n"
      "        2  Mary Smith                   1       2      1    .250      310\r\n"
      "\r\n\r\n\r\n";
  EXPECT_EQ(machine.ReadFile("ZORBULL.TXT"), expected);
}

TEST_F(BulletinsTest, AnsiBulletinShowsTheFirstFiveOfSix) {
  WriteScoreFile(RecordBytes("ANN", 5, 1, 0, 400) + RecordBytes("BOB", 4, 2, 0, 380) +
                 RecordBytes("CID", 3, 3, 0, 360) + RecordBytes("DEE", 2, 4, 0, 340) +
                 RecordBytes("EVE", 1, 5, 0, 320) + RecordBytes("FAY", 6, 0, 0, 10));
  WriteAnsiBulletin(standingsPaths.AnsiBulletin);

  std::string expected =
      "\x1b[2J"
      "     \x1b[0;1;31m"
      "\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb1\xb1\xb1\xb1\xb1\xb1\xb1\xb1\xb1\xb1"
      "\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2"
      "\x1b[0;1;36m ZORBELLA \x1b[0;1;31m"
      "\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb2\xb1\xb1\xb1\xb1\xb1\xb1\xb1\xb1\xb1\xb1"
      "\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\r\n"
      "\r\n"
      "\x1b[0;1;33m" +
      kHiScoreTitle + "     \x1b[0;30;47m" + kHeader + kCrLf + "\x1b[0;36m" +
      "        1  ANN                          5       1      0    .833      400\r\n"
      "        2  BOB                          4       2      0    .667      380\r\n"
      "        3  CID                          3       3      0    .500      360\r\n"
      "        4  DEE                          2       4      0    .333      340\r\n"
      "        5  EVE                          1       5      0    .167      320\r\n"
      "\r\n\r\n"
      "\x1b[0;1;33m" +
      kWinPctTitle + "     \x1b[0;30;47m" + kHeader + kCrLf + "\x1b[0;36m" +
      "        1  FAY                          6       0      0   1.000       10\r\n"
      "        2  ANN                          5       1      0    .833      400\r\n"
      "        3  BOB                          4       2      0    .667      380\r\n"
      "        4  CID                          3       3      0    .500      360\r\n"
      "        5  DEE                          2       4      0    .333      340\r\n";
  EXPECT_EQ(machine.ReadFile("ZORBULL.ANS"), expected);
}

TEST_F(BulletinsTest, BulletinReplacesTheOldOneAndLeavesNothingElseBeside) {
  std::filesystem::create_directory(machine.Dir() + "/bull");
  machine.WriteFile("bull/zorb.txt", std::string(5000, 'x'));
  WriteScoreFile(RecordBytes("JOHN DOE", 3, 1, 0, 250));
  standingsPaths.PlainBulletin = "BULL\\ZORB.TXT";

  WritePlainBulletin(standingsPaths.PlainBulletin);
  std::string bulletin = machine.ReadFile("bull/zorb.txt");
  EXPECT_EQ(bulletin.substr(0, 3), "\x0c\r\n");
  EXPECT_EQ(bulletin.find('x'), std::string::npos);
  EXPECT_EQ(FilesInDir(machine.Dir() + "/bull"), std::set<std::string>{"zorb.txt"});
}

TEST_F(BulletinsTest, BulletinInAMissingDirectoryIsARunTimeError) {
  WriteScoreFile(RecordBytes("JOHN DOE", 3, 1, 0, 250));
  standingsPaths.PlainBulletin = "NOSUCH\\ZORB.TXT";
  EXPECT_THROW(WritePlainBulletin(standingsPaths.PlainBulletin), pc::RuntimeError);
  EXPECT_EQ(FilesInDir(machine.Dir()), std::set<std::string>{"ZORSCORE.DAT"});
}

// A disk that fills up while the bulletin is written: files may not grow past
// a few bytes for the time of the call.
class FullDisk {
 public:
  FullDisk() {
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit small = old_;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldSignal_);
  }

 private:
  rlimit old_{};
  void (*oldSignal_)(int) = nullptr;
};

TEST_F(BulletinsTest, FailedWriteKeepsTheOldBulletinAndReportsTheError) {
  WriteScoreFile(RecordBytes("JOHN DOE", 3, 1, 0, 250));
  machine.WriteFile("ZORBULL.ANS", "the old bulletin");
  {
    FullDisk full;
    EXPECT_THROW(WriteAnsiBulletin(standingsPaths.AnsiBulletin), pc::RuntimeError);
  }
  EXPECT_EQ(machine.ReadFile("ZORBULL.ANS"), "the old bulletin");
  EXPECT_EQ(FilesInDir(machine.Dir()), (std::set<std::string>{"ZORBULL.ANS", "ZORSCORE.DAT"}));
}

TEST_F(BulletinsTest, UnreadableScoreFileLeavesTheOldBulletinUntouched) {
  std::filesystem::create_directory(machine.Dir() + "/ZORSCORE.DAT");
  machine.WriteFile("ZORBULL.TXT", "the old bulletin");
  EXPECT_THROW(WritePlainBulletin(standingsPaths.PlainBulletin), pc::RuntimeError);
  EXPECT_EQ(machine.ReadFile("ZORBULL.TXT"), "the old bulletin");
}

// A name stored with an escape sequence and other control characters: neither
// bulletin carries them, each is written as "?" in the name's columns.
TEST_F(BulletinsTest, ControlCharactersInANameNeverReachABulletin) {
  const std::string evil = "EVIL\x1b[2J\x1b[5m\x0c\x7f";
  WriteScoreFile(RecordBytes(evil, 3, 1, 0, 250));
  WritePlainBulletin(standingsPaths.PlainBulletin);
  WriteAnsiBulletin(standingsPaths.AnsiBulletin);

  const std::string row = "        1  EVIL?[2J?[5m??               3       1      0    .750      250\r\n";
  std::string plain = machine.ReadFile("ZORBULL.TXT");
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
  EXPECT_EQ(plain.find('\x7f'), std::string::npos);
  EXPECT_EQ(plain.rfind('\x0c'), 0u);  // the form feed of the first line only
  EXPECT_NE(plain.find(row), std::string::npos) << plain;

  std::string ansi = machine.ReadFile("ZORBULL.ANS");
  EXPECT_EQ(ansi.find("\x1b[5m"), std::string::npos);
  EXPECT_EQ(ansi.find("\x1b[2J", 1), std::string::npos);  // only the bulletin's own clear
  EXPECT_EQ(ansi.find('\x0c'), std::string::npos);
  EXPECT_NE(ansi.find("\x1b[0;36m" + row), std::string::npos) << ansi;
  EXPECT_EQ(ScoreFile(), RecordBytes(evil, 3, 1, 0, 250));
}

}  // namespace
