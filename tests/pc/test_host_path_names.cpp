// Host paths given to the machine, as DOS names that stand for exactly them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pc/services/dos_names.h"
#include "pc/services/dosfile.h"
#include "support/test_machine.h"

namespace {

std::string FirstLine(const std::string& dosName) {
  int h = pc::DosOpen(dosName, pc::DosAccess::Read, pc::DosShare::DenyNone);
  std::string line = pc::DosLineInput(h);
  pc::DosClose(h);
  return line;
}

// The name opens the file the host path names, of its own case, on the host
// tree's letter, relative paths taken from the working directory, however the
// drives and the working directory lie.
TEST(HostPathNames, OpenExactlyTheFileTheHostPathNames) {
  pc::TestMachine machine;
  std::filesystem::create_directories(machine.Dir() + "/node");
  machine.WriteFile("node/DOOR.SYS", "upper\r\n");
  machine.WriteFile("node/door.sys", "lower\r\n");
  EXPECT_EQ(pc::DosNameForHostPath("/x/y/DOOR.SYS"), "C:\\x\\y\\DOOR.SYS");
  EXPECT_EQ(FirstLine(pc::DosNameForHostPath(machine.Dir() + "/node/door.sys")), "lower");
  EXPECT_EQ(FirstLine(pc::DosNameForHostPath("node/DOOR.SYS")), "upper");
  machine.MapDrive('C', "node");
  machine.MapDrive('D', ".");
  EXPECT_EQ(pc::DosNameForHostPath("/x/DOOR.SYS"), "E:\\x\\DOOR.SYS");
  EXPECT_EQ(FirstLine(pc::DosNameForHostPath(machine.Dir() + "/node/door.sys")), "lower");
  EXPECT_EQ(FirstLine(pc::DosNameForHostPath("node/DOOR.SYS")), "upper");
}

// Paths no DOS name can stand for.
TEST(HostPathNames, NoNameForWhatDosWouldReadOtherwise) {
  pc::TestMachine machine;
  for (const std::string& path : {std::string(""), std::string("/a\\b/DOOR.SYS"), std::string("/a/DOOR.SYS "),
                                  std::string("/a/DOOR\0.SYS", 12)})
    EXPECT_EQ(pc::DosNameForHostPath(path), "") << path;
  for (char letter = 'A'; letter <= 'Z'; ++letter) machine.MapDrive(letter, ".");
  EXPECT_EQ(pc::DosNameForHostPath("/a/DOOR.SYS"), "");
}

}  // namespace
