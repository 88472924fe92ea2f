// The machine's command line: lines with their options, and drives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/host/machine_options.h"
#include "tools/program_usage.h"
#include "support/test_machine.h"

namespace {

struct LineCase {
  const char* text;
  const char* endpoint;
  bool telnet;
  bool utf8;
};

class LineForms : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineForms, ParseIntoEndpointAndOptions) {
  const LineCase& c = GetParam();
  pc::MachineOptions options;
  std::string message;
  ASSERT_EQ(pc::ParseMachineOptions({"--com2", c.text}, tools::DoorOptions(),
                                    options, message), pc::OptionsResult::kRun) << message;
  EXPECT_FALSE(options.com1.wired);
  EXPECT_TRUE(options.com2.wired);
  EXPECT_EQ(options.com2.endpoint, c.endpoint);
  EXPECT_EQ(options.com2.options.Has("telnet"), c.telnet);
  EXPECT_EQ(options.com2.options.Has("utf8"), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineForms,
                         ::testing::Values(LineCase{"stdio", "stdio", false, false},
                                           LineCase{"fd:5,telnet", "fd:5", true, false},
                                           LineCase{"stdio,utf8", "stdio", false, true},
                                           LineCase{"fd:5,telnet,utf8", "fd:5", true, true},
                                           LineCase{"fd:5,utf8,telnet", "fd:5", true, true},
                                           LineCase{"/dev/ttyS0,utf8", "/dev/ttyS0", false, true},
                                           LineCase{"/dev/pts/3", "/dev/pts/3", false, false},
                                           LineCase{"tcp:127.0.0.1:4000", "tcp:127.0.0.1:4000", false, false},
                                           LineCase{"tcp:[::1]:4000,telnet", "tcp:[::1]:4000", true, false},
                                           LineCase{"tcp:localhost:23,telnet,utf8", "tcp:localhost:23", true, true},
                                           LineCase{"door32", "door32", false, false},
                                           LineCase{"door32,telnet", "door32", true, false}));

TEST(MachineOptions, NothingIsWiredByDefault) {
  pc::MachineOptions options;
  std::string message;
  ASSERT_EQ(pc::ParseMachineOptions({}, tools::DoorOptions(), options, message), pc::OptionsResult::kRun);
  EXPECT_FALSE(options.com1.wired);
  EXPECT_FALSE(options.com2.wired);
  EXPECT_TRUE(options.drives.empty());
  EXPECT_FALSE(options.UsesStdio());
}

struct BadCase {
  std::vector<std::string> args;
  const char* says;
};

class BadOptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadOptions, AreRefusedWithAMessage) {
  pc::MachineOptions options;
  std::string message;
  EXPECT_EQ(pc::ParseMachineOptions(GetParam().args, tools::DoorOptions(), options, message), pc::OptionsResult::kBad);
  EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadOptions,
    ::testing::Values(BadCase{{"--com1", "stdio,"}, "empty line option"},
                      BadCase{{"--com1", "stdio,,utf8"}, "empty line option"},
                      BadCase{{"--com1", "stdio,telnet,telnet"}, "\"telnet\" given twice"},
                      BadCase{{"--com1", "stdio,ansi"}, "unknown line option \"ansi\""},
                      BadCase{{"--com1", ",telnet"}, "expected a device path, stdio or fd:N"},
                      BadCase{{"--com1", "sdtio"}, "expected a device path, stdio or fd:N"},
                      BadCase{{"--com1", "fd:x"}, "expected a device path, stdio or fd:N"},
                      BadCase{{"--com1", "fd:"}, "expected a device path, stdio or fd:N"},
                      BadCase{{"--com1", "tcp:"}, "expected a device path, stdio or fd:N"},
                      BadCase{{"--com1", "stdio", "--com1", "fd:3"}, "--com1 given twice"},
                      BadCase{{"--drive"}, "--drive needs X=DIR"},
                      BadCase{{"--drive", "1=/tmp"}, "a letter A to Z"},
                      BadCase{{"--drive", "D:/tmp"}, "a letter A to Z"},
                      BadCase{{"--drive", "D="}, "is not a directory"},
                      BadCase{{"--drive", "D=/nonexistent/dir"}, "is not a directory"},
                      BadCase{{"--drive", "D=/tmp", "--drive", "d=/"}, "drive D: is mapped twice"}));

TEST(MachineOptions, DrivesAreAbsoluteDirectoriesOfEitherCaseOfLetter) {
  pc::TestMachine machine;  // its directory is the working directory
  std::filesystem::create_directories(machine.Dir() + "/node1");
  machine.WriteFile("plain", "");
  pc::MachineOptions options;
  std::string message;
  ASSERT_EQ(pc::ParseMachineOptions({"--drive", "d=node1", "--drive", "E=/"}, tools::DoorOptions(), options, message),
            pc::OptionsResult::kRun)
      << message;
  ASSERT_EQ(options.drives.size(), 2u);
  EXPECT_EQ(options.drives[0].letter, 'D');
  EXPECT_EQ(options.drives[0].directory, machine.Dir() + "/node1");
  EXPECT_EQ(options.drives[1].letter, 'E');
  EXPECT_EQ(options.drives[1].directory, "/");
  EXPECT_EQ(pc::ParseMachineOptions({"--drive", "F=plain"}, tools::DoorOptions(),
                                    options, message), pc::OptionsResult::kBad);
  EXPECT_NE(message.find("is not a directory"), std::string::npos) << message;
}

// --drop-file keeps its path as given, for the door to read as a setting.
TEST(MachineOptions, DropFileIsASettingForTheDoor) {
  pc::MachineOptions options;
  std::string message;
  ASSERT_EQ(pc::ParseMachineOptions({"--com1", "stdio", "--drop-file", "../node1/door32.sys"}, tools::DoorOptions(),
                                    options, message),
            pc::OptionsResult::kRun)
      << message;
  EXPECT_EQ(options.settings.at("drop-file"), "../node1/door32.sys");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--drop-file"}, {"--drop-file", ""}, {"--drop-file", "a/DOOR.SYS", "--drop-file", "b/DOOR.SYS"}}) {
    pc::MachineOptions bad;
    EXPECT_EQ(pc::ParseMachineOptions(args, tools::DoorOptions(),
                                      bad, message), pc::OptionsResult::kBad) << args.size();
    EXPECT_NE(message.find("--drop-file"), std::string::npos) << message;
  }
  EXPECT_NE(tools::UsageText().find("--drop-file PATH"), std::string::npos);
}

}  // namespace

namespace {

// The usage text and the parser read the one table of line options.
TEST(MachineOptions, UsageAndParserReadTheLineOptionTable) {
  std::string usage = tools::UsageText();
  std::string names;
  for (const pc::LineOptionEntry& entry : pc::LineOptionTable()) {
    EXPECT_NE(usage.find(std::string(",") + entry.name), std::string::npos) << entry.name;
    EXPECT_NE(usage.find(entry.help), std::string::npos) << entry.name;
    pc::MachineOptions options;
    std::string message;
    EXPECT_EQ(pc::ParseMachineOptions({"--com1", std::string("stdio,") + entry.name}, tools::DoorOptions(),
                                      options, message),
              pc::OptionsResult::kRun)
        << message;
    EXPECT_TRUE(options.com1.options.Has(entry.name));
  }
  EXPECT_NE(usage.find("  ,telnet         the line is a raw telnet connection: speak telnet with it\n"),
            std::string::npos);
}

}  // namespace

namespace {

TEST(LogOption, IsAMachineSettingKeptAbsoluteBesideTheWiringOfTheCallersLine) {
  pc::MachineOptions options;
  std::string message;
  ASSERT_EQ(pc::ParseMachineOptions({"--com1", "stdio,telnet", "--log", "calls.log"}, tools::DoorOptions(),
                                    options, message),
            pc::OptionsResult::kRun)
      << message;
  EXPECT_EQ(options.settings["log"], (std::filesystem::current_path() / "calls.log").string());
  EXPECT_EQ(options.settings["wiring"], "stdio,telnet");
}

TEST(LogOption, GivenTwiceOrEmptyOrWithoutItsFileIsBad) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--log", "a", "--log", "b"},
                                               std::vector<std::string>{"--log", ""},
                                               std::vector<std::string>{"--log"}}) {
    pc::MachineOptions options;
    std::string message;
    EXPECT_EQ(pc::ParseMachineOptions(args, tools::DoorOptions(),
                                      options, message), pc::OptionsResult::kBad) << args.size();
    EXPECT_NE(message.find("--log"), std::string::npos) << message;
  }
}

}  // namespace

namespace {

// The PC takes the program's own options and handed endpoint from the table the
// program gives, and knows none of them without it.
TEST(ProgramOptions, AreThoseTheProgramGivesAndNoOthers) {
  pc::ProgramOptions program{{{"--game-file", "a FILE"}}, "inherited"};
  pc::MachineOptions options;
  std::string message;
  ASSERT_EQ(pc::ParseMachineOptions({"--com1", "inherited,telnet", "--com2", "fd:4", "--game-file", "g.dat"}, program,
                                    options, message),
            pc::OptionsResult::kRun)
      << message;
  EXPECT_TRUE(options.com1.handedOver);
  EXPECT_EQ(options.com1.endpoint, "inherited");
  EXPECT_FALSE(options.com2.handedOver);
  EXPECT_EQ(options.settings.at("game-file"), "g.dat");
  EXPECT_EQ(pc::ParseMachineOptions({"--game-file"}, program, options, message), pc::OptionsResult::kBad);
  EXPECT_EQ(message, "--game-file needs a FILE");

  pc::MachineOptions bare;
  EXPECT_EQ(pc::ParseMachineOptions({"--com1", "door32"}, pc::ProgramOptions{}, bare, message),
            pc::OptionsResult::kBad);
  EXPECT_EQ(message, "--com1: bad line \"door32\": expected a device path, stdio or fd:N");
  EXPECT_EQ(pc::ParseMachineOptions({"--drop-file", "DOOR.SYS"}, pc::ProgramOptions{}, bare, message),
            pc::OptionsResult::kBad);
  EXPECT_EQ(message, "unknown option \"--drop-file\"");
}

}  // namespace
