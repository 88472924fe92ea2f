#include "support/installed_programs.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace {

bool Runnable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

}  // namespace

std::string InstalledProgram(const std::string& program) {
  if (program.empty()) return "";
  if (program.find('/') != std::string::npos) return Runnable(program) ? program : "";
  const char* path = std::getenv("PATH");
  std::istringstream folders(std::string(path ? path : "") + ":/usr/local/sbin:/usr/sbin:/sbin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) continue;
    std::string candidate = folder + "/" + program;
    if (Runnable(candidate)) return candidate;
  }
  return "";
}

std::string NotInstalledReason(const std::string& program, const std::string& package) {
  if (!InstalledProgram(program).empty()) return "";
  return program + " is not installed (Debian package " + package + "; scripts/lib.sh installs it)";
}
