// Drive letters mapped onto host directories: DOS names on them, and the current
// drive and directory services.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pc/services/dos.h"
#include "pc/services/dosfile.h"
#include "support/test_machine.h"

namespace {

class MappedDrives : public ::testing::Test {
 protected:
  MappedDrives() {
    std::filesystem::create_directories(machine.Dir() + "/nodes/Node1/Sub");
    std::filesystem::create_directories(machine.Dir() + "/door");
    machine.WriteFile("nodes/Node1/door.sys", "node 1\r\n");
    machine.WriteFile("nodes/Node1/Sub/x.txt", "sub\r\n");
    machine.WriteFile("door/door.sys", "the door's own\r\n");
    machine.MapDrive('D', "nodes/Node1");
  }

  std::string FirstLine(const std::string& dosName) {
    int h = pc::DosOpen(dosName, pc::DosAccess::Read, pc::DosShare::DenyNone);
    std::string line = pc::DosLineInput(h);
    pc::DosClose(h);
    return line;
  }

  pc::TestMachine machine;
};

TEST_F(MappedDrives, NamesOnAMappedDriveLieInItsDirectoryWhateverTheirCase) {
  std::string dropPath = "D:";
  for (const std::string& name : {dropPath + "\\DOOR.SYS", std::string("d:\\Door.Sys"), std::string("D:/DOOR.SYS"),
                                  std::string("D:DOOR.SYS"), std::string("D:\\\\DOOR.SYS  ")})
    EXPECT_EQ(FirstLine(name), "node 1") << name;
  EXPECT_EQ(FirstLine("D:\\SUB\\X.TXT"), "sub");
}

TEST_F(MappedDrives, OtherLettersAndPlainNamesStayOnTheHostTree) {
  std::filesystem::current_path(machine.Dir() + "/door");
  EXPECT_EQ(FirstLine("DOOR.SYS"), "the door's own");
  EXPECT_EQ(FirstLine("C:DOOR.SYS"), "the door's own");
  std::string absolute = "E:" + machine.Dir() + "/door/DOOR.SYS";
  EXPECT_EQ(FirstLine(absolute), "the door's own");
  EXPECT_EQ(pc::DosGetCurrentDrive(), 2);
}

TEST_F(MappedDrives, InsideAMappedDriveItIsTheCurrentDrive) {
  ASSERT_TRUE(pc::DosChangeDirectory("D:\\SUB"));
  EXPECT_EQ(pc::DosGetCurrentDrive(), 3);
  std::string directory;
  ASSERT_TRUE(pc::DosGetCurrentDirectory(0, directory));
  EXPECT_EQ(directory, "Sub");
  ASSERT_TRUE(pc::DosGetCurrentDirectory(4, directory));
  EXPECT_EQ(directory, "Sub");
  // A name from the root without a drive lies on the current drive.
  EXPECT_EQ(FirstLine("\\DOOR.SYS"), "node 1");
  EXPECT_EQ(FirstLine("X.TXT"), "sub");
  // The host tree keeps its letter and the whole path.
  ASSERT_TRUE(pc::DosGetCurrentDirectory(3, directory));
  EXPECT_EQ(directory.substr(directory.size() - 15), "nodes\\Node1\\Sub");
}

// The door's own directory mapped as a drive and current: a Linux path the
// sysop wrote (a bulletin, the log) is still that Linux file, and a DOS name
// with a drive letter keeps meaning that drive.
TEST_F(MappedDrives, ALinuxPathNamesThatFileWhateverDriveIsCurrent) {
  machine.MapDrive('X', "door");
  std::filesystem::current_path(machine.Dir() + "/door");
  EXPECT_EQ(pc::DosGetCurrentDrive(), 23);
  std::string linuxPath = machine.Dir() + "/nodes/Node1/door.sys";
  EXPECT_EQ(FirstLine(linuxPath), "node 1");
  EXPECT_EQ(FirstLine("\\DOOR.SYS"), "the door's own");
  EXPECT_EQ(FirstLine("D:\\DOOR.SYS"), "node 1");
  EXPECT_EQ(FirstLine("X:\\DOOR.SYS"), "the door's own");
  std::string written = machine.Dir() + "/nodes/written.txt";
  int h = pc::DosCreate(written);
  pc::DosClose(h);
  EXPECT_TRUE(std::filesystem::exists(written));
}

TEST_F(MappedDrives, AMappedDriveOutsideTheWorkingDirectoryIsAtItsRoot) {
  std::string directory = "unchanged";
  ASSERT_TRUE(pc::DosGetCurrentDirectory(4, directory));
  EXPECT_EQ(directory, "");
  EXPECT_FALSE(pc::DosGetCurrentDirectory(5, directory));  // E: is the host tree under C:
}

TEST_F(MappedDrives, WithCMappedTheHostTreeTakesTheNextFreeLetter) {
  machine.MapDrive('C', "door");
  EXPECT_EQ(pc::DosGetCurrentDrive(), 4);  // E:, as D: is mapped too
  std::string directory;
  ASSERT_TRUE(pc::DosGetCurrentDirectory(0, directory));
  ASSERT_TRUE(pc::DosChangeDirectory("E:\\" + directory));
  EXPECT_EQ(FirstLine("C:\\DOOR.SYS"), "the door's own");
}

}  // namespace
