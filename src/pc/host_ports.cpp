// Opening, wrapping and releasing the ports' host lines.
#include "pc/host_ports.h"

namespace pc {
namespace {

const char* PortName(int port) { return port == kCom1 ? "COM1" : "COM2"; }

// The note for a port that was never wired: it names the option and its usual forms.
std::vector<std::string> UnwiredNote(int port) {
  std::string name = PortName(port);
  std::string option = port == kCom1 ? "--com1" : "--com2";
  return {name + " has no line: no " + option + " was given.",
          "Pass " + option + " stdio when the BBS runs doors on a pty, " + option + " fd:N",
          "for a socket handle, or " + option + " /dev/ttyS0 for a modem."};
}

}  // namespace

void HostPorts::Open(const MachineOptions& options, Machine& machine, HostEnvironment& host) {
  ports_[kCom1].wiring = options.com1;
  ports_[kCom2].wiring = options.com2;
  OpenPort(kCom1, machine, host);
  OpenPort(kCom2, machine, host);
}

// The watcher sits outermost, so that it sees what the UART sees.
void HostPorts::OpenPort(ComPort port, Machine& machine, HostEnvironment& host) {
  Port& p = ports_[port];
  if (!p.wiring.wired) return;
  std::unique_ptr<Line> opened = OpenHostLine(p.wiring.endpoint, p.error);
  if (!opened) return;
  p.line = WrapLine(std::move(opened), p.wiring.options);
  p.watched = std::make_unique<WatchedLine>(*p.line);
  machine.AttachLine(port, p.watched.get());
  host.WatchLine(p.watched.get());
}

void HostPorts::Release() {
  for (Port& p : ports_)
    if (p.line) p.line->Release();
}

std::vector<std::string> HostPorts::MissingPortNotes(const Machine& machine) const {
  std::vector<std::string> notes;
  for (int port = 0; port < kComPorts; ++port) {
    if (!machine.ProbedMissingPort(static_cast<ComPort>(port))) continue;
    const Port& p = ports_[port];
    if (!p.wiring.wired) {
      std::vector<std::string> note = UnwiredNote(port);
      notes.insert(notes.end(), note.begin(), note.end());
    } else if (!p.error.empty()) {
      notes.push_back(std::string(PortName(port)) + " has no line: " + p.error);
    }
  }
  return notes;
}

}  // namespace pc
