// The real host around the machine: the sysop's terminal (keys in, screen drawn),
// the lines' descriptors, sleeping while the program idles, and the shell.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "pc/host/host_console_server.h"
#include "pc/host/host_terminal.h"
#include "pc/machine/machine.h"
#include "pc/shapers/line_stack.h"

namespace pc {

class HostEnvironment : public MachineHost {
 public:
  // terminal may be null: the local screen then exists in memory only and there
  // is no local keyboard.
  explicit HostEnvironment(HostTerminal* terminal);
  ~HostEnvironment() override;

  // A line whose endpoint's descriptors wake the machine while it sleeps. SIGHUP
  // is its hang-up when there is no sysop terminal, or when the endpoint is the
  // controlling terminal; otherwise SIGHUP says the sysop's terminal went away.
  void WatchLine(LineStack* line);

  void Feed(Machine& machine) override;
  void Idle(Machine& machine) override;
  void Present(Machine& machine) override;
  bool ShouldPollDevices() override;
  int PumpPointsPerLook() override;
  void RunShell(Machine& machine) override;
  // The terminal's, or that of a sysop attached to the served console.
  bool LocalConsolePresent() override;
  // Without a terminal, or with the "console" setting given: serves the node's
  // console in the console directory (that setting, else CONSOLE in the current
  // directory).
  void ServeConsole(int node) override;
  // The program's words: its name starts the message of a console that cannot
  // be served, and the console names its attach command to a sysop it refuses.
  void SetProgramWords(const ProgramWords& words) { words_ = words; }
  void NoteCallFacts(const ConsoleCallFacts& facts) override;
  std::vector<ConsoleEvent> TakeConsoleEvents() override;

  // Draws the screen now if it changed.
  void Draw(Machine& machine);

 private:
  using Clock = std::chrono::steady_clock;

  // everyLineHasItsCaller: every line's caller is there and waits for input.
  int SleepTimeoutMs(Machine& machine, bool everyLineHasItsCaller) const;
  void Sleep(Machine& machine);
  void PushLines();
  void NoticeLostTerminal();
  bool HangupSignalIsTheTerminals() const;
  bool TerminalPresent() const { return terminal_ && !terminalLost_; }
  void RunShellOnTerminal(Machine& machine);

  HostTerminal* terminal_;
  bool terminalLost_ = false;
  std::unique_ptr<ConsoleServer> console_;
  bool consoleAsked_ = false;
  ProgramWords words_;
  std::vector<LineStack*> lines_;
  int64_t wakeMomentMicros_;  // this door's moment within each second, from its start
  Clock::time_point lastDevicePoll_{};
  Clock::time_point lastDraw_{};
};

}  // namespace pc
