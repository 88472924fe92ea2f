// main(): builds the PC from the command line, runs ZORBELLA on it, and tells the
// sysop what went wrong when the door ended with a failure.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "game/zorbella.h"
#include "pc/clock_source.h"
#include "pc/dosfile.h"
#include "pc/host_console_client.h"
#include "pc/host_environment.h"
#include "pc/host_ports.h"
#include "pc/host_signals.h"
#include "pc/host_terminal.h"
#include "pc/machine.h"
#include "pc/machine_options.h"
#include "pc/machine_settings.h"
#include "pc/program.h"
#include "pc/screen_text.h"

namespace {

constexpr int kBadUsageStatus = 2;
constexpr int kInternalFailureStatus = 70;

// A failure is an end the sysop should read about: not a normal end, not SIGTERM.
bool IsFailure(int status) { return status != 0 && status != pc::kTerminatedStatus; }

void MapDrives(pc::Machine& machine, const pc::MachineOptions& options) {
  for (const pc::DriveMapping& drive : options.drives) machine.drives.Map(drive.letter, drive.directory);
}

// Runs the door; a failure of the PC itself comes back in failure.
int RunZorbella(std::string& failure) {
  try {
    return pc::RunProgram(ZorbellaMain);
  } catch (const std::exception& e) {
    failure = e.what();
    return kInternalFailureStatus;
  }
}

// The PC's notes on standard error: the first line after the program's name, the
// rest indented under it.
void WriteNotes(const std::vector<std::string>& notes) {
  for (size_t i = 0; i < notes.size(); ++i) {
    std::fprintf(stderr, "%s%s\n", i == 0 ? "zorbella: " : "  ", notes[i].c_str());
  }
}

int RunDoor(const pc::MachineOptions& options) {
  pc::InstallSignalHandlers();
  pc::HostClock clock;
  std::unique_ptr<pc::HostTerminal> terminal;
  if (!options.UsesStdio() && !pc::LineIsStandardTerminal(options)) terminal = pc::HostTerminal::Open();
  pc::HostEnvironment host(terminal.get());
  pc::Machine machine(clock, host);
  MapDrives(machine, options);
  pc::SetMachineSettings(options.settings);
  pc::HostPorts ports;
  ports.Open(options, machine, host);
  pc::Machine::Install(&machine);

  std::string failure;
  int status = RunZorbella(failure);

  // The PC speaks for itself on its own screen once the program has ended, so the
  // door needs to know nothing of how the machine was wired.
  std::vector<std::string> notes = ports.MissingPortNotes(machine);
  pc::WriteLinesOnScreen(machine.video, machine.console, notes);
  host.Draw(machine);
  pc::DosCloseAll();
  pc::Machine::Install(nullptr);
  terminal.reset();
  ports.Release();

  // Only now are the terminal and every line back in their own modes. The
  // screen's text holds the notes too.
  if (IsFailure(status)) {
    pc::ReportScreen(machine.video, stderr);
  } else {
    WriteNotes(notes);
  }
  if (!failure.empty()) std::fprintf(stderr, "zorbella: %s\n", failure.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "attach") return pc::RunAttach({args.begin() + 1, args.end()});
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
