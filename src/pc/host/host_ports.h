// The host lines behind the PC's serial ports: opened from the wiring, wrapped in
// the layers their line options ask for, watched by the host environment, and
// released at the end. It also tells the sysop about a port the program looked
// for and found without a line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pc/host/host_environment.h"
#include "pc/line/line.h"
#include "pc/services/line_handle.h"
#include "pc/shapers/line_stack.h"
#include "pc/machine/machine.h"
#include "pc/host/machine_options.h"

namespace pc {

// True when a wired line is the terminal on standard input or output (a modem
// line under a getty, started with that same device as COM1): that terminal then
// carries the caller and must never become the sysop's console.
bool LineIsStandardTerminal(const MachineOptions& options);

// True when standard error is the caller's line itself (the same terminal, socket
// or pipe as a wired port's line), as under a BBS that runs doors on a pty or an
// inetd-style server: then nothing but the door's own screen may go there. Known
// once HostPorts::Open has run; false before.
bool StandardErrorIsCallersLine();

class HostPorts : public LineHandleReceiver {
 public:
  ~HostPorts() override;

  // Opens the line of every wired port and attaches it to the machine. A line
  // that cannot be opened leaves its port without a UART; the reason is kept.
  // A port wired to the program's handed endpoint waits for the program to
  // hand it its handle.
  void Open(const MachineOptions& options, Machine& machine, HostEnvironment& host);

  bool AwaitsHandle(int port) const override;
  bool TakeHandle(int port, int32_t handle, std::string& error) override;

  // For each connect-back line (tcp:) that could not connect: which port, the
  // address and the reason, as lines of text. Such a door cannot start.
  std::vector<std::string> ConnectFailures() const;

  // Puts every line back in the settings it had, leaving the call up.
  void Release();

  // For each port the program looked for and found without a line: what is
  // missing and what to pass, as lines of text under 80 columns. Empty when the
  // program found every port it looked for.
  std::vector<std::string> MissingPortNotes(const Machine& machine) const;

 private:
  struct Port {
    PortWiring wiring;
    std::unique_ptr<LineStack> line;
    std::string error;
  };

  void OpenPort(ComPort port);
  void Attach(ComPort port, std::unique_ptr<Line> endpoint);

  Machine* machine_ = nullptr;
  HostEnvironment* host_ = nullptr;
  Port ports_[kComPorts];
};

}  // namespace pc
