// Files of the program's own (DOS "create unique file"): names no other file
// has, the clean-up of the stale ones a killed writer left, and what it never
// touches.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <set>
#include <string>

#include "pc/services/dosfile.h"
#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;

// Sets a file's last change two hours back.
void MakeOld(const std::string& path) {
  timespec times[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Another process that creates a file, holds its lock and keeps it open, as a
// live writer does, until it is released or the test ends.
class LiveWriter {
 public:
  explicit LiveWriter(const std::string& path) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      if (fd < 0 || fcntl(fd, F_SETLKW, &lock) != 0) _exit(1);
      MakeOld(path);
      if (write(ready[1], "r", 1) != 1) _exit(1);
      char byte;
      while (read(release[0], &byte, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char byte = 0;
    started_ = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~LiveWriter() {
    if (release_ >= 0) close(release_);
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  bool Started() const { return started_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool started_ = false;
};

class UniqueFiles : public ::testing::Test {
 protected:
  std::set<std::string> FilesIn(const std::string& dir) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
  }
  std::string Bull(const std::string& name) const { return machine.Dir() + "/bull/" + name; }

  pc::TestMachine machine;
};

TEST_F(UniqueFiles, EachHasANameOfItsOwnBesideTheFileAndReplacesIt) {
  fs::create_directory(machine.Dir() + "/bull");
  std::string first;
  std::string second;
  int a = pc::DosCreateUnique("BULL\\ZORB.TXT", first);
  int b = pc::DosCreateUnique("BULL\\ZORB.TXT", second);
  EXPECT_NE(first, second);
  EXPECT_EQ(FilesIn(machine.Dir() + "/bull").size(), 2u);
  pc::DosWrite(a, "first");
  pc::DosReplace(a, "BULL\\ZORB.TXT");
  pc::DosClose(a);
  pc::DosDelete(second);
  pc::DosClose(b);
  EXPECT_EQ(machine.ReadFile("bull/ZORB.TXT"), "first");
  EXPECT_EQ(FilesIn(machine.Dir() + "/bull"), std::set<std::string>{"ZORB.TXT"});
}

// Stale: nobody holds its lock and it is old. A live writer's file is kept
// however old, a young one is kept (its writer may be about to lock it), and
// files of other names are never looked at.
TEST_F(UniqueFiles, AStaleFileIsRemovedAndNoLiveOneIsTouched) {
  fs::create_directory(machine.Dir() + "/bull");
  for (const char* name : {"~99991-0.TMP", "~old.TMP", "notes.TMP", "~99992-x.TMP"}) {
    machine.WriteFile(std::string("bull/") + name, "left");
    MakeOld(Bull(name));
  }
  machine.WriteFile("bull/~99993-0.TMP", "young");
  LiveWriter live(Bull("~99994-0.TMP"));
  ASSERT_TRUE(live.Started());

  std::string name;
  int handle = pc::DosCreateUnique("BULL\\ZORB.TXT", name);
  pc::DosDelete(name);
  pc::DosClose(handle);

  EXPECT_EQ(FilesIn(machine.Dir() + "/bull"),
            (std::set<std::string>{"~old.TMP", "notes.TMP", "~99992-x.TMP", "~99993-0.TMP",
                                   "~99994-0.TMP"}));
}

}  // namespace
