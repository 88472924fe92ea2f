// The PC's main(): builds the machine from the command line and runs the door on it.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "game/zorbella.h"
#include "pc/clock_source.h"
#include "pc/cp437.h"
#include "pc/dosfile.h"
#include "pc/host_environment.h"
#include "pc/host_signals.h"
#include "pc/host_terminal.h"
#include "pc/line.h"
#include "pc/machine.h"
#include "pc/machine_options.h"
#include "pc/program.h"
#include "pc/video.h"
#include "pc/watched_line.h"

namespace {

constexpr int kBadUsageStatus = 2;
constexpr int kInternalFailureStatus = 70;

struct WiredPort {
  const char* name;
  std::string wiring;
  std::unique_ptr<pc::Line> line;
  std::unique_ptr<pc::WatchedLine> watched;
  std::string error;
};

// Appends a character to a UTF-8 text.
void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

// One row of the local screen as UTF-8 text without its trailing blanks.
std::string ScreenRowText(int row) {
  std::string text;
  for (int col = 0; col < pc::kScreenCols; ++col) AppendUtf8(text, pc::Cp437ToUnicode(pc::BiosReadCell(row, col).ch));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// When nobody watched the local screen (no terminal, or the caller on stdio) and the
// door ended with a failure, its last words ("Could Not Read DOOR.SYS", an error
// number ...) go to standard error, so the sysop can find out why.
void ReportUnseenScreen() {
  constexpr int kTextRows = 23;
  std::fputs("zorbella: the door ended with a failure; its local screen read:\n", stderr);
  for (int row = 0; row < kTextRows; ++row) {
    std::string text = ScreenRowText(row);
    if (!text.empty()) std::fprintf(stderr, "  %s\n", text.c_str());
  }
}

void OpenPort(pc::Machine& machine, pc::HostEnvironment& host, pc::ComPort port, WiredPort& wired) {
  wired.line = pc::OpenHostLine(wired.wiring, wired.error);
  if (!wired.line) return;
  wired.watched = std::make_unique<pc::WatchedLine>(*wired.line);
  machine.AttachLine(port, wired.watched.get());
  host.WatchLine(wired.watched.get());
}

int RunDoor(const pc::MachineOptions& options) {
  pc::InstallSignalHandlers();
  pc::HostClock clock;
  std::unique_ptr<pc::HostTerminal> terminal;
  if (!options.UsesStdio()) terminal = pc::HostTerminal::Open();
  pc::HostEnvironment host(terminal.get());
  pc::Machine machine(clock, host);
  WiredPort ports[pc::kComPorts] = {{"COM1", options.com1, {}, {}, {}}, {"COM2", options.com2, {}, {}, {}}};
  OpenPort(machine, host, pc::kCom1, ports[pc::kCom1]);
  OpenPort(machine, host, pc::kCom2, ports[pc::kCom2]);
  pc::Machine::Install(&machine);

  int status = 0;
  std::string failure;
  try {
    status = pc::RunProgram(ZorbellaMain);
  } catch (const std::exception& e) {
    failure = e.what();
    status = kInternalFailureStatus;
  }

  host.Draw(machine);
  if (!terminal && status != 0) ReportUnseenScreen();
  pc::DosCloseAll();
  pc::Machine::Install(nullptr);
  terminal.reset();
  for (WiredPort& wired : ports)
    if (wired.line) wired.line->Release();
  for (int port = 0; port < pc::kComPorts; ++port) {
    if (machine.ProbedMissingPort(static_cast<pc::ComPort>(port)) && !ports[port].error.empty())
      std::fprintf(stderr, "zorbella: %s has no line: %s\n", ports[port].name, ports[port].error.c_str());
  }
  if (!failure.empty()) std::fprintf(stderr, "zorbella: %s\n", failure.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  pc::MachineOptions options;
  std::string message;
  switch (pc::ParseMachineOptions(args, options, message)) {
    case pc::OptionsResult::kHelp:
      std::fputs(pc::UsageText().c_str(), stdout);
      return 0;
    case pc::OptionsResult::kVersion:
      std::fputs(pc::VersionText().c_str(), stdout);
      return 0;
    case pc::OptionsResult::kBad:
      std::fprintf(stderr, "zorbella: %s\n%s", message.c_str(), pc::UsageText().c_str());
      return kBadUsageStatus;
    case pc::OptionsResult::kRun:
      break;
  }
  return RunDoor(options);
}
