// contrib/synchronet/install-xtrn.ini as Synchronet's installer reads it: every
// flag and type it names is one of Synchronet's own (the copy of the flag table
// of its exec/load/sbbsdefs.js in tests/fixtures/synchronet), and the entry it
// installs is the README's Synchronet entry for Standard I/O.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/readme_blocks.h"
#include "support/text_files.h"

namespace {

std::string Trimmed(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(" \t\r") + 1 - start);
}

// The names the table defines ("var NAME = ...").
std::vector<std::string> SynchronetNames() {
  std::istringstream table(ReadText(std::string(ZORBELLA_FIXTURES) + "/synchronet/sbbsdefs-xtrn.js"));
  std::vector<std::string> names;
  for (std::string line; std::getline(table, line);) {
    if (line.rfind("var ", 0) != 0) continue;
    names.push_back(Trimmed(line.substr(4, line.find('=') - 4)));
  }
  return names;
}

// The key = value lines of the ini's [prog:ZORBELLA] section.
std::map<std::string, std::string> ProgramSection() {
  std::string path = std::filesystem::path(ZORBELLA_README).parent_path().string() +
                     "/contrib/synchronet/install-xtrn.ini";
  std::istringstream ini(ReadText(path));
  std::map<std::string, std::string> values;
  bool inSection = false;
  for (std::string line; std::getline(ini, line);) {
    line = Trimmed(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      inSection = line == "[prog:ZORBELLA]";
      continue;
    }
    size_t equals = line.find('=');
    if (inSection && equals != std::string::npos)
      values[Trimmed(line.substr(0, equals))] = Trimmed(line.substr(equals + 1));
  }
  return values;
}

std::vector<std::string> Flags(const std::string& settings) {
  std::vector<std::string> flags;
  std::istringstream in(settings);
  for (std::string flag; std::getline(in, flag, '|');) flags.push_back(Trimmed(flag));
  return flags;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (n == name) return true;
  return false;
}

// What follows "label" on a line of the README block.
std::string Field(const std::vector<std::string>& block, const std::string& label) {
  for (const std::string& line : block)
    if (line.rfind(label, 0) == 0) return Trimmed(line.substr(label.size()));
  return "";
}

TEST(SynchronetInstaller, EveryFlagAndTypeIsOneOfSynchronetsOwn) {
  std::vector<std::string> known = SynchronetNames();
  ASSERT_TRUE(Has(known, "XTRN_NATIVE"));
  ASSERT_FALSE(Has(known, "XTRN_STDIO"));
  std::map<std::string, std::string> program = ProgramSection();
  ASSERT_FALSE(program["settings"].empty());
  for (const std::string& flag : Flags(program["settings"])) EXPECT_TRUE(Has(known, flag)) << flag;
  EXPECT_TRUE(Has(known, program["type"])) << program["type"];
}

TEST(SynchronetInstaller, ItInstallsTheReadmesStandardIoEntry) {
  std::vector<std::string> entry = ReadmeBlock("guide", "pty");
  ASSERT_FALSE(entry.empty());
  std::map<std::string, std::string> program = ProgramSection();
  std::vector<std::string> flags = Flags(program["settings"]);
  EXPECT_EQ(Has(flags, "XTRN_NATIVE"), Field(entry, "Native Executable:") == "Yes");
  EXPECT_EQ(Has(flags, "XTRN_MULTIUSER"), Field(entry, "Multiple Concurrent Users:") == "Yes");
  EXPECT_EQ(Has(flags, "XTRN_IO_INTS"), Field(entry, "I/O Method:") == "Standard");
  bool nodeDirectory = !Has(flags, "XTRN_STARTUPDIR") && !Has(flags, "XTRN_TEMP_DIR");
  EXPECT_EQ(nodeDirectory, Field(entry, "Place Drop File In:") == "Node Directory");
  std::map<std::string, std::string> types = {{"DOOR32.SYS", "XTRN_DOOR32"}, {"DOOR.SYS", "XTRN_GAP"}};
  EXPECT_EQ(program["type"], types[Field(entry, "BBS Drop File Type:")]);

  // The same options, the paths in the door's directory written relative to it
  // (the installer's start-up directory is the directory of the ini).
  std::string doorDirectory = Field(entry, "Start-up Directory:") + "/";
  std::vector<std::string> readme = Words(ReplaceAll(Field(entry, "Command Line:"), doorDirectory, ""));
  std::vector<std::string> installed = Words(program["cmd"]);
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(installed.empty());
  EXPECT_EQ(installed[0], "./" + readme[0]);
  EXPECT_EQ(std::vector<std::string>(installed.begin() + 1, installed.end()),
            std::vector<std::string>(readme.begin() + 1, readme.end()));
  EXPECT_NE(program["cmd"].find("--drop-file %f"), std::string::npos);
}

}  // namespace
