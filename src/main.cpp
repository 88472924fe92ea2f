// main(): builds the PC from the command line, runs ZORBELLA on it, and tells the
// sysop what went wrong when the door ended with a failure.
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "door/call_log.h"
#include "game/zorbella.h"
#include "pc/hardware/clock_source.h"
#include "pc/services/dosfile.h"
#include "pc/host/host_console_client.h"
#include "pc/host/host_environment.h"
#include "pc/host/host_ports.h"
#include "pc/host/host_signals.h"
#include "pc/host/host_terminal.h"
#include "pc/machine/machine.h"
#include "pc/host/machine_options.h"
#include "pc/services/machine_settings.h"
#include "pc/services/program.h"
#include "pc/services/screen_text.h"
#include "pc/services/sysop_notes.h"
#include "tools/league_command.h"
#include "tools/league_door.h"
#include "tools/program_usage.h"
#include "tools/scores_command.h"
#include "tools/try_command.h"

namespace {

constexpr int kBadUsageStatus = 2;
constexpr int kStartFailureStatus = 1;
constexpr int kInternalFailureStatus = 70;

// A failure is an end the sysop should read about: not a normal end, not SIGTERM.
bool IsFailure(int status) { return status != 0 && status != pc::kTerminatedStatus; }

void MapDrives(pc::Machine& machine, const pc::MachineOptions& options) {
  for (const pc::DriveMapping& drive : options.drives) machine.drives.Map(drive.letter, drive.directory);
}

// Runs the door, with the PC's last words at its end; a failure of the PC
// itself comes back in failure.
int RunZorbella(std::string& failure, const std::function<void(int)>& atEnd) {
  InstallLeagueHooks();
  try {
    return pc::RunProgram(ZorbellaMain, atEnd);
  } catch (const std::exception& e) {
    failure = e.what();
    return kInternalFailureStatus;
  }
}

// Standard error is the sysop's, unless it is the caller's line itself: nothing
// but the door's own screen may reach the caller.
bool StandardErrorIsTheSysops() { return !pc::StandardErrorIsCallersLine(); }

// With --log FILE a failure's report goes to the log alone: a BBS may pass the
// door's standard error on to the caller (Synchronet's pty entries do), which
// the door cannot tell from its descriptors. A log that could not be written
// leaves the report on standard error, so that it is never lost.
bool FailuresGoToTheLog() { return CallLineWritten(); }

// Where a failure's report goes to standard error: there is no log to take it,
// and standard error is not the caller's line.
bool FailuresGoToStandardError() { return !FailuresGoToTheLog() && StandardErrorIsTheSysops(); }

// The PC's notes on standard error: the first line after the program's name, the
// rest indented under it.
void WriteNotes(const std::vector<std::string>& notes) {
  if (!StandardErrorIsTheSysops()) return;
  for (size_t i = 0; i < notes.size(); ++i) {
    std::fprintf(stderr, "%s%s\n", i == 0 ? "zorbella: " : "  ", notes[i].c_str());
  }
}

// The program's notes for the sysop (a log it could not write), on standard
// error unless that is the caller's line.
void WriteSysopNotes() {
  std::vector<std::string> notes = pc::TakeSysopNotes();
  if (pc::StandardErrorIsCallersLine()) return;
  for (const std::string& note : notes) std::fprintf(stderr, "zorbella: %s\n", note.c_str());
}

// A line that could not be had ends the door before it starts: the first one
// ("COM1 has no line: cannot connect to ...") is the failed line of the call
// log, its message and cause; any others are its report.
void LogConnectFailures(const std::vector<std::string>& failures) {
  const std::string& first = failures[0];
  size_t colon = first.find(": ");
  std::string message = colon == std::string::npos ? first : first.substr(0, colon);
  std::string cause = colon == std::string::npos ? "-" : first.substr(colon + 2);
  LogStartFailure(message, cause, {failures.begin() + 1, failures.end()});
}

// The text of the local screen on standard error after a failure, under a line
// that says so; a blank screen is not reported.
void ReportScreen(const pc::VideoMemory& screen) {
  std::vector<std::string> lines = pc::ScreenReportLines(screen);
  if (lines.empty()) return;
  std::fputs("zorbella: the door ended with a failure; its local screen read:\n", stderr);
  for (const std::string& text : lines) std::fprintf(stderr, "  %s\n", text.c_str());
  std::fflush(stderr);
}

int RunDoor(const pc::MachineOptions& options) {
  pc::InstallSignalHandlers();
  pc::HostClock clock;
  std::unique_ptr<pc::HostTerminal> terminal;
  if (!options.UsesStdio() && !pc::LineIsStandardTerminal(options)) terminal = pc::HostTerminal::Open(tools::ProgramWords().title);
  pc::HostEnvironment host(terminal.get());
  host.SetProgramWords(tools::ProgramWords());
  pc::Machine machine(clock, host);
  MapDrives(machine, options);
  pc::SetMachineSettings(options.settings);
  pc::HostPorts ports;
  ports.Open(options, machine, host);
  pc::Machine::Install(&machine);
  std::vector<std::string> connectFailures = ports.ConnectFailures();
  if (!connectFailures.empty()) {
    LogConnectFailures(connectFailures);
    pc::Machine::Install(nullptr);
    terminal.reset();
    ports.Release();
    if (!FailuresGoToTheLog()) WriteNotes(connectFailures);
    WriteSysopNotes();
    return kStartFailureStatus;
  }

  // The PC speaks for itself on its own screen once the program has ended and
  // before the call's log line, so the door needs to know nothing of how the
  // machine was wired.
  std::vector<std::string> notes;
  std::string failure;
  int status = RunZorbella(failure, [&](int) {
    notes = ports.MissingPortNotes(machine);
    pc::WriteLinesOnScreen(machine.video, machine.console, notes);
  });
  if (!failure.empty()) LogFailureReport("internal failure: " + failure, pc::LocalScreenLines());
  host.Draw(machine);
  pc::DosCloseAll();
  pc::Machine::Install(nullptr);
  terminal.reset();
  ports.Release();

  // Only now are the terminal and every line back in their own modes. The
  // screen's text holds the notes too; a failure that left the screen blank (a
  // refused call, explained in a note for the sysop) has no screen to report.
  if (IsFailure(status) && FailuresGoToStandardError()) {
    ReportScreen(machine.video);
  } else if (!IsFailure(status)) {
    WriteNotes(notes);
  }
  if (!failure.empty() && FailuresGoToStandardError()) std::fprintf(stderr, "zorbella: %s\n", failure.c_str());
  WriteSysopNotes();
  return status;
}

// The sysop's tools, run instead of the door when the first argument names one.
struct Subcommand {
  const char* name;
  int (*run)(const std::vector<std::string>& args);
};

int RunAttachCommand(const std::vector<std::string>& args) { return pc::RunAttach(args, tools::ProgramWords()); }

constexpr Subcommand kSubcommands[] = {
    {"scores", RunScoresCommand},
    {"league", RunLeagueCommand},
    {"attach", RunAttachCommand},
    {"try", RunTryCommand},
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const Subcommand& subcommand : kSubcommands) {
    if (!args.empty() && args[0] == subcommand.name) return subcommand.run({args.begin() + 1, args.end()});
  }
  pc::MachineOptions options;
  std::string message;
  switch (pc::ParseMachineOptions(args, tools::DoorOptions(), options, message)) {
    case pc::OptionsResult::kHelp:
      std::fputs(tools::UsageText().c_str(), stdout);
      return 0;
    case pc::OptionsResult::kVersion:
      std::fputs(tools::VersionText().c_str(), stdout);
      return 0;
    case pc::OptionsResult::kBad:
      std::fprintf(stderr, "zorbella: %s; see zorbella --help\n", message.c_str());
      return kBadUsageStatus;
    case pc::OptionsResult::kRun:
      break;
  }
  return RunDoor(options);
}
