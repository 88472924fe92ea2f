// scripts/play as a new sysop runs it on a machine that has nothing: it asks for
// what building and playing need, and none of the test tools.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <sstream>
#include <string>

#include "support/door_process.h"

namespace {

// A program in dir that writes its name and arguments to log and fails (but
// for "update", which succeeds; sudo runs what it is given).
void FakeProgram(const std::string& dir, const std::string& name, const std::string& log) {
  std::string path = dir + "/" + name;
  std::string run = name == "sudo" ? "exec \"$@\"\n" : "[ \"$1\" = update ] && exit 0\nexit 1\n";
  WriteText(path, "#!/bin/sh\necho " + name + " \"$@\" >> " + log + "\n" + run);
  chmod(path.c_str(), 0755);
}

TEST(PlayScript, AsksOnlyForWhatBuildingAndPlayingNeed) {
  TempDirectory bin;
  std::string log = bin.Path() + "/asked.txt";
  for (const char* name : {"dpkg-query", "apt-get", "sudo"}) FakeProgram(bin.Path(), name, log);
  std::string path = bin.Path() + ":/usr/bin:/bin";
  PipedRun run = RunProgramWithPipes("/usr/bin/env", {"PATH=" + path, "bash", std::string(ZORBELLA_SOURCE) + "/scripts/play"});
  EXPECT_NE(run.status, 0) << "the fake apt-get fails, so the script stops before building";
  std::set<std::string> queried, installed;
  std::istringstream lines(ReadText(log));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string program, word;
    words >> program;
    while (words >> word) {
      if (program == "dpkg-query" && word.rfind("-", 0) != 0) queried.insert(word);
      if (program == "apt-get" && word != "install" && word != "update" && word.rfind("-", 0) != 0)
        installed.insert(word);
    }
  }
  const std::set<std::string> needed = {"g++", "cmake", "ninja-build", "pkg-config", "libncurses-dev", "libsodium-dev"};
  EXPECT_EQ(queried, needed) << ReadText(log);
  EXPECT_EQ(installed, needed) << ReadText(log);
}

}  // namespace
