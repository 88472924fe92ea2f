// Laying out a local test and starting the door in it.
#include "tools/try_command.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/door_owner.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNotStarted = 1;
constexpr const char* kScreens[] = {"ZORWELC", "ZORWELCG", "INSTRUC", "INSTRUCG"};

const char kUsage[] =
    "Usage: zorbella try [DIR] [DOOR OPTION...]\n"
    "Plays a local test game on this terminal, without a BBS: writes a DOOR.SYS for\n"
    "a local login into DIR (a new temporary directory when not given), with the\n"
    "screens and a ZORBELL.CFG when DIR has none, and starts the door there with\n"
    "the options given. The caller's name is $ZORBELLA_SYSOP, else \"Demo Sysop\".\n";

int Say(const std::string& text, int status) {
  std::fprintf(stderr, "zorbella try: %s\n", text.c_str());
  return status;
}

std::string ProgramPath() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  return std::string(path, static_cast<size_t>(n));
}

// Where the screens are: beside an installed program (PREFIX/share/zorbella),
// the installed place, or the source tree of this build.
std::string ScreensDirectory() {
  fs::path program = ProgramPath();
  for (const fs::path& dir : {program.parent_path().parent_path() / "share" / "zorbella",
                              fs::path(ZORBELLA_SHARE_DIR), fs::path(ZORBELLA_SOURCE_SCREENS)}) {
    if (fs::exists(dir / "ZORWELC")) return dir.string();
  }
  return "";
}

bool WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// DOOR.SYS for a local login: COM0:, 120 minutes left, ANSI, 23 lines a page.
std::string LocalDoorSys(const std::string& dir) {
  const char* given = std::getenv("ZORBELLA_SYSOP");
  std::string name = given != nullptr && *given != '\0' ? given : "Demo Sysop";
  return CrLfLines({"COM0:", "0", "8", "1", "N", "Y", "Y", "Y", "Y", name, "Local", "000-000-0000",
                    "000-000-0000", "", "110", "1", "12/22/26", "7200", "120", "GR", "23", "Y", "", "",
                    "12/31/99", "1", "", "0", "0", "0", "0", "0", dir, "", name});
}

// A DOOR.SYS there already is replaced only when it is a local login's: a
// BBS's own drop file is never overwritten.
bool IsOursToReplace(const fs::path& doorSys) {
  std::ifstream in(doorSys, std::ios::binary);
  if (!in) return true;
  std::string first;
  std::getline(in, first);
  return first.rfind("COM0:", 0) == 0;
}

bool LayOut(const std::string& dir, std::string& message) {
  std::string screens = ScreensDirectory();
  std::error_code error;
  for (const char* name : kScreens) {
    if (fs::exists(fs::path(dir) / name) || screens.empty()) continue;
    fs::copy_file(fs::path(screens) / name, fs::path(dir) / name, error);
  }
  if (!fs::exists(fs::path(dir) / "ZORBELL.CFG") &&
      !WriteFile(fs::path(dir) / "ZORBELL.CFG",
                 CrLfLines({dir, "Local Test BBS", "0", "ZORBUL.TXT", "ZORBUL.ANS", "ZORBUL.HTM"}))) {
    message = dir + "/ZORBELL.CFG: cannot be written";
    return false;
  }
  fs::path doorSys = fs::path(dir) / "DOOR.SYS";
  if (!IsOursToReplace(doorSys)) {
    message = doorSys.string() + " is a BBS's drop file, not a local login's: not replaced";
    return false;
  }
  if (!WriteFile(doorSys, LocalDoorSys(dir))) {
    message = doorSys.string() + ": cannot be written";
    return false;
  }
  return true;
}

std::string NewTemporaryDirectory() {
  std::string base = fs::temp_directory_path().string() + "/zorbella-try-XXXXXX";
  std::vector<char> name(base.begin(), base.end());
  name.push_back('\0');
  return mkdtemp(name.data()) != nullptr ? std::string(name.data()) : "";
}

}  // namespace

int RunTryCommand(const std::vector<std::string>& args) {
  std::vector<std::string> doorOptions = args;
  std::string dir;
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!args.empty() && args[0].rfind("-", 0) != 0) {
    dir = args[0];
    doorOptions.erase(doorOptions.begin());
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return Say("plays on a terminal; this is none", kNotStarted);
  if (dir.empty()) dir = NewTemporaryDirectory();
  if (dir.empty()) return Say(std::string("no temporary directory: ") + std::strerror(errno), kNotStarted);
  std::error_code error;
  fs::path absolute = fs::absolute(dir, error);
  if (error || !fs::is_directory(absolute)) return Say(dir + ": no such directory", kNotStarted);
  dir = absolute.lexically_normal().string();
  std::string message;
  // Run as root in a door's directory, the test plays as that door's user.
  if (!tools::ActAsOwnerOf(dir, message)) return Say(message, kNotStarted);
  if (!LayOut(dir, message)) return Say(message, kNotStarted);
  if (chdir(dir.c_str()) != 0) return Say(dir + ": " + std::strerror(errno), kNotStarted);
  std::fprintf(stderr, "zorbella try: a local game in %s\n", dir.c_str());

  std::string program = ProgramPath();
  std::vector<std::string> all = {"zorbella", "--drop-file", dir + "/DOOR.SYS"};
  all.insert(all.end(), doorOptions.begin(), doorOptions.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  return Say(program + ": " + std::strerror(errno), kNotStarted);
}
