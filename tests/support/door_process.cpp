#include "support/door_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

std::string DoorSysText(const std::string& port, const std::string& speed, const std::string& name,
                        const std::string& mainDir) {
  std::vector<std::string> lines = {port, speed, "8", "1", "N", "Y", "Y", "Y", "Y", name, "SPRINGFIELD",
                                    "555-1234", "555-9876", "SECRET", "20", "42", "12/01/26", "3600", "60",
                                    "GR", "23", "N", "1,2,3", "1", "12/31/99", "1", "Y", "5", "7", "0", "0",
                                    "0", mainDir, "", "FRED SMITH"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Door32SysText(int commType, int handle, const std::string& speed, const std::string& name,
                          int node) {
  std::vector<std::string> lines = {std::to_string(commType), std::to_string(handle), speed, "Test BBS 1.0",
                                    "7", "Private Realname", name, "20", "60", "1", std::to_string(node)};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

PipedRun RunWithPipes(const std::vector<std::string>& args, const std::string& dir) {
  return RunProgramWithPipes(ZORBELLA_BINARY, args, dir);
}

PipedRun RunProgramWithPipes(const std::string& program, const std::vector<std::string>& args,
                             const std::string& dir) {
  int out[2], err[2];
  PipedRun run;
  if (pipe(out) != 0 || pipe(err) != 0) return run;
  DoorProcess door(program, args, [&] {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
  });
  close(out[1]);
  close(err[1]);
  // Both pipes are read in turn, so a program filling one never blocks on it.
  bool outOpen = true;
  bool errOpen = true;
  while (outOpen || errOpen) {
    if (outOpen) outOpen = ReadSome(out[0], run.out, 50);
    if (errOpen) errOpen = ReadSome(err[0], run.err, 50);
  }
  close(out[0]);
  close(err[0]);
  run.status = door.End();
  return run;
}

void CopyScreens(const std::string& dir) {
  for (const char* screen : {"ZORWELC", "ZORWELCG", "INSTRUC", "INSTRUCG"})
    std::filesystem::copy_file(std::string(ZORBELLA_SCREENS) + "/" + screen, dir + "/" + screen);
}

namespace {

struct Prompt {
  const char* marker;
  const char* answer;
};
constexpr Prompt kPrompts[] = {
    {"to continue", " "},          {"View the rules? [", "N\r"}, {"Change or Play it? ", "P\r"},
    {"Y/N/D/C/R/Q", "N\r"},        {"Y/N/C/R/Q", "N\r"},         {" again? [", "N\r"},
    {"View Player Data? [", "N\r"},
};
constexpr int kLastPrompt = static_cast<int>(std::size(kPrompts)) - 1;

// The earliest prompt after from whose question is complete ("]: " or the end
// of "Press any key"); -1 when none is.
int NextPrompt(const std::string& seen, size_t from, size_t& end) {
  int found = -1;
  size_t at = 0;
  for (int i = 0; i <= kLastPrompt; ++i) {
    size_t pos = seen.find(kPrompts[i].marker, from);
    if (pos == std::string::npos || (found >= 0 && pos >= at)) continue;
    found = i;
    at = pos;
  }
  if (found < 0) return -1;
  size_t complete = seen.find(found == 0 ? " " : "]: ", at + std::strlen(kPrompts[found].marker) - 1);
  if (complete == std::string::npos) return -1;
  end = complete;
  return found;
}

}  // namespace

bool PlayOneGame(CallerSide& caller, std::string& seen, int answers) {
  size_t from = 0;
  auto deadline = Clock::now() + kProcessGiveUpAfter;
  auto lastAnswer = Clock::now();
  const char* answer = nullptr;
  while (Clock::now() < deadline) {
    if (!caller.Read(seen, 20)) return false;
    size_t end = 0;
    int prompt = NextPrompt(seen, from, end);
    if (prompt < 0) {
      // A reply taken before the door had emptied its buffer: say it again.
      if (answer && Clock::now() - lastAnswer > std::chrono::seconds(3)) {
        caller.Answer(answer);
        lastAnswer = Clock::now();
      }
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    answer = kPrompts[prompt].answer;
    caller.Answer(answer);
    lastAnswer = Clock::now();
    from = end;
    if (prompt == kLastPrompt || --answers == 0) return true;
  }
  return false;
}
