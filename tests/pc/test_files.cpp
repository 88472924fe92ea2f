// DOS files on the host: names, errors, locking and BASIC's sequential input.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "pc/services/dos.h"
#include "pc/services/dosfile.h"
#include "pc/services/host_file_system.h"
#include "pc/services/program.h"
#include "support/test_machine.h"

namespace {

int ErrorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const pc::RuntimeError& error) {
    return error.number;
  }
  return 0;
}

class DosFiles : public ::testing::Test {
 protected:
  // Opens a file of the given content for reading.
  int Text(const std::string& content) {
    machine.WriteFile("TEXT.TXT", content);
    return pc::DosOpen("TEXT.TXT", pc::DosAccess::Read, pc::DosShare::DenyNone);
  }
  std::string ReadAll(const std::string& name) {
    int h = pc::DosOpen(name, pc::DosAccess::Read, pc::DosShare::DenyNone);
    std::string bytes(static_cast<size_t>(pc::DosFileLength(h)), '\0');
    pc::DosRead(h, bytes.data(), static_cast<int>(bytes.size()));
    pc::DosClose(h);
    return bytes;
  }

  pc::TestMachine machine;
};

TEST_F(DosFiles, DosNamesFindHostFilesWhateverTheirCase) {
  std::filesystem::create_directories(machine.Dir() + "/Drop/pcb");
  machine.WriteFile("Drop/pcb/door.sys", "found\r\n");
  const char* names[] = {
      "DROP\\PCB\\DOOR.SYS", "drop/pcb/Door.Sys", "C:DROP\\PCB\\DOOR.SYS", "DROP\\PCB\\DOOR.SYS  ",
      "d:drop\\PCB\\door.sys",
  };
  for (const char* name : names) {
    int h = pc::DosOpen(name, pc::DosAccess::Read, pc::DosShare::DenyWrite);
    EXPECT_EQ(pc::DosLineInput(h), "found") << name;
    pc::DosClose(h);
  }
  std::string absolute = "C:" + machine.Dir() + "/DROP/PCB/DOOR.SYS";
  for (char& ch : absolute)
    if (ch == '/') ch = '\\';
  int h = pc::DosOpen(absolute, pc::DosAccess::Read, pc::DosShare::DenyNone);
  EXPECT_EQ(pc::DosLineInput(h), "found");
  pc::DosClose(h);
}

// A look before an open: false only where the open would find no such file.
TEST_F(DosFiles, AFileMayExistUnlessTheHostSaysNoSuchFile) {
  std::filesystem::create_directories(machine.Dir() + "/Drop");
  machine.WriteFile("Drop/door.sys", "found\r\n");
  struct Case {
    const char* name;
    bool mayExist;
  } cases[] = {
      {"DROP\\DOOR.SYS", true}, {"drop/Door.Sys", true},   {"DROP", true},
      {"DROP\\NONE.SYS", false}, {"NODIR\\DOOR.SYS", false}, {"MISSING.DAT", false},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::DosFileMayExist(c.name), c.mayExist) << c.name;
  EXPECT_THROW(pc::DosFileMayExist(""), pc::RuntimeError);
}

// An open of a file that may be missing: -1 wherever DosFileMayExist is false,
// else what DosOpen does.
TEST_F(DosFiles, AnOpenIfPresentOpensWhatIsThereAndIsMinusOneForWhatIsNot) {
  std::filesystem::create_directories(machine.Dir() + "/Drop");
  machine.WriteFile("Drop/door.sys", "found\r\n");
  ASSERT_EQ(symlink("GONE.DAT", (machine.Dir() + "/DANGLING.DAT").c_str()), 0);
  ASSERT_EQ(symlink("Drop/door.sys", (machine.Dir() + "/LINKED.SYS").c_str()), 0);
  for (const char* name : {"DROP\\DOOR.SYS", "drop/Door.Sys", "LINKED.SYS"}) {
    int h = pc::DosOpenIfPresent(name, pc::DosShare::DenyNone);
    ASSERT_GE(h, 0) << name;
    EXPECT_EQ(pc::DosLineInput(h), "found") << name;
    pc::DosClose(h);
  }
  for (const char* name : {"DROP\\NONE.SYS", "NODIR\\DOOR.SYS", "DANGLING.DAT", "Drop/door.sys/X"}) {
    EXPECT_EQ(pc::DosOpenIfPresent(name, pc::DosShare::DenyNone), -1) << name;
    EXPECT_FALSE(pc::DosFileMayExist(name)) << name;
  }
  EXPECT_EQ(ErrorOf([] { pc::DosOpenIfPresent("DROP", pc::DosShare::DenyNone); }), pc::kErrPathFileAccess);
  EXPECT_EQ(ErrorOf([] { pc::DosOpenIfPresent("", pc::DosShare::DenyNone); }), pc::kErrBadFileName);
}

TEST_F(DosFiles, AnExactNameIsPreferredToOneThatDiffersInCase) {
  machine.WriteFile("SCORE.DAT", "upper");
  machine.WriteFile("score.dat", "lower");
  EXPECT_EQ(ReadAll("SCORE.DAT"), "upper");
  EXPECT_EQ(ReadAll("score.dat"), "lower");
}

TEST_F(DosFiles, CreatingReplacesTheFileOfAnyCase) {
  machine.WriteFile("zorscore.dat", "old contents");
  int h = pc::DosCreate("ZORSCORE.DAT");
  pc::DosWrite(h, "new");
  pc::DosClose(h);
  EXPECT_EQ(machine.ReadFile("zorscore.dat"), "new");
  EXPECT_FALSE(machine.FileExists("ZORSCORE.DAT"));
}

TEST_F(DosFiles, ErrorNumbers) {
  std::filesystem::create_directories(machine.Dir() + "/SUB");
  struct Case {
    const char* what;
    std::function<void()> operation;
    int number;
  } cases[] = {
      {"missing file", [] { pc::DosOpen("NOPE.DAT", pc::DosAccess::Read, pc::DosShare::DenyNone); }, 53},
      {"missing file for writing", [] { pc::DosOpen("NOPE.DAT", pc::DosAccess::Write, pc::DosShare::DenyAll); },
       53},
      {"missing directory", [] { pc::DosOpen("NODIR\\X.DAT", pc::DosAccess::Read, pc::DosShare::DenyNone); }, 76},
      {"create in a missing directory", [] { pc::DosCreate("NODIR\\X.DAT"); }, 76},
      {"a directory", [] { pc::DosOpen("SUB", pc::DosAccess::Read, pc::DosShare::DenyNone); }, 75},
      {"empty name", [] { pc::DosOpen("", pc::DosAccess::Read, pc::DosShare::DenyNone); }, 52},
      {"delete a missing file", [] { pc::DosDelete("NOPE.DAT"); }, 53},
      {"rename a missing file", [] { pc::DosRename("NOPE.DAT", "OTHER.DAT"); }, 53},
      {"read a handle never opened", [] {
         char b;
         pc::DosRead(77, &b, 1);
       }, 52},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.operation), c.number) << c.what;
}

TEST_F(DosFiles, PermissionDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root may open any file";
  machine.WriteFile("LOCKED.DAT", "x");
  chmod((machine.Dir() + "/LOCKED.DAT").c_str(), 0);
  EXPECT_EQ(ErrorOf([] { pc::DosOpen("LOCKED.DAT", pc::DosAccess::Read, pc::DosShare::DenyNone); }), 70);
}

TEST_F(DosFiles, ReadWriteCreatesAMissingFileEmpty) {
  int h = pc::DosOpen("NEW.DAT", pc::DosAccess::ReadWrite, pc::DosShare::DenyNone);
  EXPECT_EQ(pc::DosFileLength(h), 0);
  pc::DosWrite(h, "abcdef");
  EXPECT_EQ(pc::DosSeek(h, 2, pc::DosWhence::Start), 2);
  char two[2];
  EXPECT_EQ(pc::DosRead(h, two, 2), 2);
  EXPECT_EQ(std::string(two, 2), "cd");
  EXPECT_EQ(pc::DosSeek(h, 0, pc::DosWhence::End), 6);
  EXPECT_EQ(pc::DosRead(h, two, 2), 0);
  pc::DosClose(h);
  EXPECT_EQ(machine.ReadFile("NEW.DAT"), "abcdef");
}

TEST_F(DosFiles, RenameReplacesAndDeleteRemoves) {
  machine.WriteFile("A.TMP", "new");
  machine.WriteFile("b.dat", "old");
  pc::DosRename("A.TMP", "B.DAT");
  EXPECT_EQ(machine.ReadFile("b.dat"), "new");
  EXPECT_FALSE(machine.FileExists("A.TMP"));
  pc::DosDelete("B.DAT");
  EXPECT_FALSE(machine.FileExists("b.dat"));
}

TEST_F(DosFiles, LineEndsOfEveryKind) {
  int h = Text("lf\ncrlf\r\ncr\rlast");
  EXPECT_EQ(pc::DosLineInput(h), "lf");
  EXPECT_EQ(pc::DosLineInput(h), "crlf");
  EXPECT_EQ(pc::DosLineInput(h), "cr");
  EXPECT_FALSE(pc::DosEof(h));
  EXPECT_EQ(pc::DosLineInput(h), "last");
  EXPECT_TRUE(pc::DosEof(h));
  EXPECT_EQ(ErrorOf([h] { pc::DosLineInput(h); }), 62);
}

TEST_F(DosFiles, EmptyLinesAreLines) {
  int h = Text("\r\n\n\rx\r\n");
  EXPECT_EQ(pc::DosLineInput(h), "");
  EXPECT_EQ(pc::DosLineInput(h), "");
  EXPECT_EQ(pc::DosLineInput(h), "");
  EXPECT_EQ(pc::DosLineInput(h), "x");
  EXPECT_TRUE(pc::DosEof(h));
}

TEST_F(DosFiles, LongLinesAndAnyBytes) {
  std::string longLine(100000, 'a');
  std::string odd("\0\x01\xff\x1b[2J\x7f", 7);
  int h = Text(longLine + "\r\n" + odd + "\r\n");
  EXPECT_EQ(pc::DosLineInput(h), longLine);
  EXPECT_EQ(pc::DosLineInput(h), odd);
  EXPECT_TRUE(pc::DosEof(h));
}

TEST_F(DosFiles, CtrlZEndsTheText) {
  int h = Text("one\r\n\x1Atwo\r\n");
  EXPECT_EQ(pc::DosLineInput(h), "one");
  EXPECT_TRUE(pc::DosEof(h));
  EXPECT_EQ(ErrorOf([h] { pc::DosLineInput(h); }), 62);
  EXPECT_EQ(ErrorOf([h] { pc::DosInputItem(h); }), 62);
  h = Text("no line end\x1A");
  EXPECT_EQ(pc::DosLineInput(h), "no line end");
  EXPECT_TRUE(pc::DosEof(h));
}

TEST_F(DosFiles, AnEmptyFileIsAtItsEnd) {
  int h = Text("");
  EXPECT_TRUE(pc::DosEof(h));
  EXPECT_EQ(ErrorOf([h] { pc::DosLineInput(h); }), 62);
  EXPECT_EQ(ErrorOf([h] { pc::DosInputNumber(h); }), 62);
}

TEST_F(DosFiles, InputItems) {
  int h = Text("  plain , \"quoted, with comma\" ,last  \r\n\"open quote\r\nC:\\BBS\\BULL.TXT\nNONE");
  EXPECT_EQ(pc::DosInputItem(h), "plain");
  EXPECT_EQ(pc::DosInputItem(h), "quoted, with comma");
  EXPECT_EQ(pc::DosInputItem(h), "last");
  EXPECT_EQ(pc::DosInputItem(h), "open quote");
  EXPECT_EQ(pc::DosInputItem(h), "C:\\BBS\\BULL.TXT");
  EXPECT_EQ(pc::DosInputItem(h), "NONE");
  EXPECT_TRUE(pc::DosEof(h));
  EXPECT_EQ(ErrorOf([h] { pc::DosInputItem(h); }), 62);
}

TEST_F(DosFiles, InputNumbers) {
  int h = Text("1\r\n  42 7,-3.5\n12abc\nabc\n\n1.5E2\r\n");
  EXPECT_EQ(pc::DosInputNumber(h), 1);
  EXPECT_EQ(pc::DosInputNumber(h), 42);
  EXPECT_EQ(pc::DosInputNumber(h), 7);
  EXPECT_EQ(pc::DosInputNumber(h), -3.5);
  EXPECT_EQ(pc::DosInputNumber(h), 12);
  EXPECT_EQ(pc::DosInputNumber(h), 0);
  EXPECT_EQ(pc::DosInputNumber(h), 0);  // an empty line
  EXPECT_EQ(pc::DosInputNumber(h), 150);
  EXPECT_TRUE(pc::DosEof(h));
  EXPECT_EQ(ErrorOf([h] { pc::DosInputNumber(h); }), 62);
}

// The configuration file is read this way: two lines, a number, then two items.
TEST_F(DosFiles, LinesThenANumberThenItems) {
  int h = Text("C:\\PCB\r\nMy BBS, the best\r\n1\r\nNONE\r\nC:\\BBS\\ZORB.ANS\r\n");
  EXPECT_EQ(pc::DosLineInput(h), "C:\\PCB");
  EXPECT_EQ(pc::DosLineInput(h), "My BBS, the best");
  EXPECT_EQ(pc::DosInputNumber(h), 1);
  EXPECT_EQ(pc::DosInputItem(h), "NONE");
  EXPECT_EQ(pc::DosInputItem(h), "C:\\BBS\\ZORB.ANS");
  EXPECT_TRUE(pc::DosEof(h));
}

TEST_F(DosFiles, BinaryReadsAfterTextInputStartWhereTheTextStopped) {
  int h = Text("first\r\nrest of the file");
  EXPECT_EQ(pc::DosLineInput(h), "first");
  char buffer[4];
  EXPECT_EQ(pc::DosRead(h, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "rest");
  EXPECT_EQ(pc::DosSeek(h, 0, pc::DosWhence::Current), 11);
}

TEST_F(DosFiles, CloseAllClosesEveryHandle) {
  int a = Text("x");
  pc::DosCloseAll();
  EXPECT_EQ(ErrorOf([a] { pc::DosEof(a); }), 52);
  pc::DosClose(a);  // closing again does nothing
}

TEST_F(DosFiles, ALockMakesASecondProcessWait) {
  machine.WriteFile("SHARED.DAT", "");
  int h = pc::DosOpen("SHARED.DAT", pc::DosAccess::ReadWrite, pc::DosShare::DenyNone);
  pc::DosLockFile(h);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int c = pc::DosOpen("SHARED.DAT", pc::DosAccess::Read, pc::DosShare::DenyNone);
    (void)!write(ready[1], "s", 1);
    pc::DosLockFile(c);  // waits for the parent
    pc::DosClose(c);
    int w = pc::DosOpen("SHARED.DAT", pc::DosAccess::Write, pc::DosShare::DenyNone);
    pc::DosSeek(w, 0, pc::DosWhence::End);
    pc::DosWrite(w, "child");
    pc::DosClose(w);
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  pc::DosWrite(h, "parent;");  // still first: the child is waiting
  pc::DosUnlockFile(h);
  int status = 0;
  waitpid(child, &status, 0);
  pc::DosClose(h);
  close(ready[0]);
  close(ready[1]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(machine.ReadFile("SHARED.DAT"), "parent;child");
}

// A name is matched in a directory that has not changed for a while, so that
// its listing may be kept: what other programs do to the directory afterwards
// is still seen at once.
// Lists Drop after it has been still for the time given, then changes it from
// another process right after each look: every change is seen.
void ExpectAKeptListingToHideNoLaterChange(pc::TestMachine& machine, std::chrono::milliseconds still) {
  std::filesystem::create_directories(machine.Dir() + "/Drop");
  machine.WriteFile("Drop/Door.Sys", "first\r\n");
  std::this_thread::sleep_for(still);  // the directory settles
  auto inChild = [](const std::function<void()>& change) {
    pid_t child = fork();
    if (child == 0) {
      change();
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
  };
  auto lineOf = [](const char* name) {
    int h = pc::DosOpen(name, pc::DosAccess::Read, pc::DosShare::DenyNone);
    std::string line = pc::DosLineInput(h);
    pc::DosClose(h);
    return line;
  };
  EXPECT_EQ(lineOf("DROP\\DOOR.SYS"), "first");
  EXPECT_FALSE(pc::DosFileMayExist("DROP\\DOOR32.SYS"));
  EXPECT_EQ(lineOf("drop\\door.sys"), "first");
  inChild([&] { machine.WriteFile("Drop/door32.sys", "made later\r\n"); });
  EXPECT_TRUE(pc::DosFileMayExist("DROP\\DOOR32.SYS"));
  EXPECT_EQ(lineOf("DROP\\DOOR32.SYS"), "made later");
  inChild([&] { std::filesystem::rename(machine.Dir() + "/Drop/Door.Sys", machine.Dir() + "/Drop/DOOR.sys"); });
  EXPECT_EQ(lineOf("drop\\door.sys"), "first");
  inChild([&] { std::filesystem::remove(machine.Dir() + "/Drop/DOOR.sys"); });
  EXPECT_FALSE(pc::DosFileMayExist("DROP\\DOOR.SYS"));
  EXPECT_EQ(ErrorOf([] { pc::DosOpen("drop\\door.sys", pc::DosAccess::Read, pc::DosShare::DenyNone); }),
            pc::kErrFileNotFound);
}

TEST_F(DosFiles, AListingKeptNeverHidesALaterChangeToItsDirectory) {
  ExpectAKeptListingToHideNoLaterChange(machine, std::chrono::milliseconds(3200));
}

// On a file system whose times come from this kernel a listing is kept sooner.
TEST_F(DosFiles, AListingKeptSoonOnThisKernelsFileSystemsHidesNoChangeEither) {
  int fd = open(machine.Dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  bool thisKernels = pc::TimesFromThisKernel(fd);
  close(fd);
  if (!thisKernels) GTEST_SKIP() << "the test directory's file system keeps times of its own";
  ExpectAKeptListingToHideNoLaterChange(machine, std::chrono::milliseconds(150));
}

TEST(DosDrives, DriveCAndTheWorkingDirectory) {
  pc::TestMachine machine;
  std::filesystem::create_directories(machine.Dir() + "/Doors/Zorb");
  EXPECT_EQ(pc::DosGetCurrentDrive(), 2);
  std::string directory;
  ASSERT_TRUE(pc::DosGetCurrentDirectory(0, directory));
  std::string expected = machine.Dir().substr(1);
  for (char& ch : expected)
    if (ch == '/') ch = '\\';
  EXPECT_EQ(directory, expected);
  EXPECT_TRUE(pc::DosChangeDirectory("DOORS\\ZORB"));
  ASSERT_TRUE(pc::DosGetCurrentDirectory(3, directory));
  EXPECT_EQ(directory, expected + "\\Doors\\Zorb");
  EXPECT_TRUE(pc::DosChangeDirectory("C:\\" + expected));
  EXPECT_FALSE(pc::DosChangeDirectory("NOWHERE"));
  EXPECT_FALSE(pc::DosGetCurrentDirectory(1, directory));
}

}  // namespace
