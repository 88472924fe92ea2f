// The Debian package: made by CPack from this build, unpacked with dpkg-deb into
// a directory of its own, and a whole game played with the program and screens
// it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "door_calls.h"
#include "support/door_process.h"
#include "support/installed_programs.h"

namespace {

namespace fs = std::filesystem;

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The package made by CPack from this build into a directory of its own.
struct BuiltDeb {
  TempDirectory work;
  std::string path;  // empty when CPack failed (the failure is reported)
  BuiltDeb() {
    PipedRun arch = RunProgramWithPipes("dpkg", {"--print-architecture"});
    EXPECT_EQ(arch.status, 0) << arch.err;
    PipedRun pack = RunProgramWithPipes(
        "cpack", {"-G", "DEB", "--config", std::string(ZORBELLA_BUILD_DIR) + "/CPackConfig.cmake", "-B", work.Path()});
    EXPECT_EQ(pack.status, 0) << pack.out << pack.err;
    std::string deb = work.Path() + "/zorbella_2.07_" + Trimmed(arch.out) + ".deb";
    EXPECT_TRUE(fs::exists(deb)) << pack.out;
    if (pack.status == 0 && fs::exists(deb)) path = deb;
  }
};

bool OnPath(const std::string& program) {
  return RunProgramWithPipes("sh", {"-c", "command -v " + program}).status == 0;
}

TEST(Package, TheDebPlaysAGameFromWhereItUnpacks) {
  SKIP_UNLESS_INSTALLED("dpkg-deb", "dpkg");
  BuiltDeb built;
  ASSERT_FALSE(built.path.empty());
  TempDirectory work;
  std::string deb = built.path;

  std::string root = work.Path() + "/root";
  PipedRun unpack = RunProgramWithPipes("dpkg-deb", {"-x", deb, root});
  ASSERT_EQ(unpack.status, 0) << unpack.err;
  for (const char* file : {"usr/bin/zorbella", "usr/share/zorbella/ZORWELC", "usr/share/zorbella/ZORWELCG",
                           "usr/share/zorbella/INSTRUC", "usr/share/zorbella/INSTRUCG",
                           "usr/share/zorbella/install-xtrn.ini", "usr/share/doc/zorbella/README",
                           "usr/share/doc/zorbella/copyright", "usr/share/doc/zorbella/changelog.gz",
                           "usr/share/man/man1/zorbella.1.gz", "usr/lib/systemd/system/zorbella-rlogin.socket",
                           "usr/lib/systemd/system/zorbella-rlogin@.service"})
    EXPECT_TRUE(fs::exists(root + "/" + file)) << file;
  // The sysop's README, not the developer's.
  EXPECT_EQ(ReadText(root + "/usr/share/doc/zorbella/README").find("For developers"), std::string::npos);
  EXPECT_FALSE(fs::exists(root + "/usr/share/doc/zorbella/README.md"));
  EXPECT_NE(ReadText(root + "/usr/lib/systemd/system/zorbella-rlogin@.service")
                .find("ExecStart=/usr/bin/zorbella --com1 stdio,rlogin\n"),
            std::string::npos);

  PipedRun control = RunProgramWithPipes("dpkg-deb", {"-f", deb, "Depends", "Description"});
  ASSERT_EQ(control.status, 0) << control.err;
  // Depends comes from the program's shared libraries, each with its version
  // (the C++ run-time is linked in, so libstdc++6 is none of them).
  for (const char* library : {"libc6 (>= ", "libncursesw6 (>= ", "libsodium23 (>= ", "adduser"})
    EXPECT_NE(control.out.find(library), std::string::npos) << control.out;
  PipedRun dbgsym = RunProgramWithPipes("sh", {"-c", "ls " + built.work.Path() + "/zorbella-dbgsym_2.07_*.ddeb"});
  EXPECT_EQ(dbgsym.status, 0) << "no debug symbols package";

  // A door directory made as the README says: the screens copied, ZORBELL.CFG written.
  std::string doorDir = work.Path() + "/door";
  fs::create_directories(doorDir);
  for (const char* screen : {"ZORWELC", "ZORWELCG", "INSTRUC", "INSTRUCG"})
    fs::copy_file(root + "/usr/share/zorbella/" + screen, doorDir + "/" + screen);
  WriteText(doorDir + "/ZORBELL.CFG", "D:\r\nTest BBS\r\n0\r\nZORBUL.TXT\r\nZORBUL.ANS\r\nZORBUL.HTM\r\n");
  std::string nodeDir = PrepareNode(work.Path(), 1, "JOHN Q PUBLIC");
  EXPECT_EQ(PlayACall(doorDir, nodeDir, {}, root + "/usr/bin/zorbella"), 0) << ReadText(nodeDir + "/stderr.txt");
  EXPECT_EQ(RecordNames(ReadText(doorDir + "/ZORSCORE.DAT")), std::vector<std::string>{"JOHN Q PUBLIC"});
  EXPECT_TRUE(fs::exists(doorDir + "/ZORBUL.HTM"));
}

// lintian, Debian's package checker, finds no error and no warning.
TEST(Package, LintianFindsNoErrorAndNoWarning) {
  if (!OnPath("lintian")) GTEST_SKIP() << "lintian is not installed (apt-get install lintian)";
  BuiltDeb built;
  ASSERT_FALSE(built.path.empty());
  PipedRun lintian = RunProgramWithPipes("lintian", {"--fail-on", "error,warning", built.path});
  EXPECT_EQ(lintian.status, 0) << lintian.out << lintian.err;
  std::istringstream lines(lintian.out);
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(line.rfind("E: ", 0) != 0 && line.rfind("W: ", 0) != 0) << line;
}

// man renders the package's page, which covers every option of the door and
// every command of its tools as their --help lists them.
TEST(Package, TheManPageRendersTheDoorsOptionsAndTheToolsCommands) {
  BuiltDeb built;
  ASSERT_FALSE(built.path.empty());
  TempDirectory work;
  PipedRun unpack = RunProgramWithPipes("dpkg-deb", {"-x", built.path, work.Path()});
  ASSERT_EQ(unpack.status, 0) << unpack.err;
  std::string page = work.Path() + "/usr/share/man/man1/zorbella.1.gz";
  // Not on a terminal, man writes the page as plain text.
  PipedRun man = RunProgramWithPipes("env", {"LC_ALL=C.UTF-8", "MANWIDTH=80", "man", "--warnings", "-l", page});
  ASSERT_EQ(man.status, 0) << man.err;
  EXPECT_EQ(man.err, "") << "groff's warnings";
  const std::string& text = man.out;
  for (const char* part : {"NAME", "SYNOPSIS", "OPTIONS", "COMMANDS", "FILES", "EXIT STATUS", "zorbella scores",
                           "zorbella attach", "ZORBELL.CFG", "ZORSCORE.DAT", "ZORHOST.CFG", "/var/lib/zorbella"})
    EXPECT_NE(text.find(part), std::string::npos) << part;

  // Every --option of the door's usage, and every command of scores' usage.
  PipedRun help = RunProgramWithPipes(ZORBELLA_BINARY, {"--help"});
  std::regex option("--[a-z0-9][a-z0-9-]*");
  for (std::sregex_iterator it(help.out.begin(), help.out.end(), option), end; it != end; ++it)
    EXPECT_NE(text.find(it->str()), std::string::npos) << it->str() << " (zorbella --help) is not in the man page";
  PipedRun scores = RunProgramWithPipes(ZORBELLA_BINARY, {"scores", "--help"});
  std::regex command("\\n  ([a-z]+)( |\\n)");
  for (std::sregex_iterator it(scores.out.begin(), scores.out.end(), command), end; it != end; ++it)
    EXPECT_NE(text.find((*it)[1].str()), std::string::npos)
        << (*it)[1].str() << " (zorbella scores --help) is not in the man page";
}

}  // namespace

namespace {

TEST(Package, CmakeInstallPutsTheProgramInBinAndTheScreensInShareZorbella) {
  TempDirectory prefix;
  PipedRun install = RunProgramWithPipes("cmake", {"--install", ZORBELLA_BUILD_DIR, "--prefix", prefix.Path()});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  EXPECT_TRUE(fs::exists(prefix.Path() + "/bin/zorbella"));
  for (const char* screen : {"ZORWELC", "ZORWELCG", "INSTRUC", "INSTRUCG", "install-xtrn.ini"})
    EXPECT_EQ(ReadText(prefix.Path() + "/share/zorbella/" + screen),
              ReadText(fs::path(ZORBELLA_README).parent_path().string() +
                       (std::string(screen) == "install-xtrn.ini" ? "/contrib/synchronet/" : "/screens/") + screen))
        << screen;
  PipedRun version = RunProgramWithPipes(prefix.Path() + "/bin/zorbella", {"--version"});
  EXPECT_EQ(version.out, "zorbella 2.07\n");
}

}  // namespace
