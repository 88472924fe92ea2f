// Opening, wrapping and releasing the ports' host lines.
#include "pc/host/host_ports.h"

#include <sys/stat.h>
#include <unistd.h>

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

// True when the device at path is the terminal open on fd.
bool SameTerminalDevice(const std::string& path, int fd) {
  if (!isatty(fd)) return false;
  struct stat device, standard;
  if (stat(path.c_str(), &device) != 0 || fstat(fd, &standard) != 0) return false;
  return S_ISCHR(device.st_mode) && device.st_rdev == standard.st_rdev;
}

// /dev/tty names the controlling terminal, whatever its own name.
bool IsStandardTerminal(const PortWiring& wiring) {
  if (!wiring.wired || wiring.endpoint.find('/') == std::string::npos) return false;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    if (wiring.endpoint == "/dev/tty" && isatty(fd)) return true;
    if (SameTerminalDevice(wiring.endpoint, fd)) return true;
  }
  return false;
}

bool standardErrorIsCallersLine = false;

// True when both descriptors are the same open terminal, socket, pipe or file.
bool SameOpenFile(int a, int b) {
  if (a < 0 || b < 0) return false;
  struct stat sa, sb;
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  if (S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode)) return sa.st_rdev == sb.st_rdev;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool WaitsForHandle(const PortWiring& wiring) { return wiring.wired && wiring.handedOver; }

bool LineUsesStandardError(const Line& line) {
  return SameOpenFile(STDERR_FILENO, line.WaitDescriptor()) || SameOpenFile(STDERR_FILENO, line.OutputDescriptor());
}

}  // namespace

bool StandardErrorIsCallersLine() { return standardErrorIsCallersLine; }

bool LineIsStandardTerminal(const MachineOptions& options) {
  return IsStandardTerminal(options.com1) || IsStandardTerminal(options.com2);
}

HostPorts::~HostPorts() { InstallLineHandleReceiver(nullptr); }

void HostPorts::Open(const MachineOptions& options, Machine& machine, HostEnvironment& host) {
  machine_ = &machine;
  host_ = &host;
  ports_[kCom1].wiring = options.com1;
  ports_[kCom2].wiring = options.com2;
  OpenPort(kCom1);
  OpenPort(kCom2);
  InstallLineHandleReceiver(this);
}

void HostPorts::OpenPort(ComPort port) {
  Port& p = ports_[port];
  if (!p.wiring.wired || WaitsForHandle(p.wiring)) return;
  std::unique_ptr<Line> opened = OpenHostLine(p.wiring.endpoint, p.error);
  if (opened) {
    Attach(port, std::move(opened));
  } else {
    machine_->NoteLineError(port, p.error);
  }
}

bool HostPorts::AwaitsHandle(int port) const {
  if (port < 0 || port >= kComPorts) return false;
  return WaitsForHandle(ports_[port].wiring) && !ports_[port].line;
}

bool HostPorts::TakeHandle(int port, int32_t handle, std::string& error) {
  if (!AwaitsHandle(port)) {
    error = "the port takes no handle";
    return false;
  }
  std::unique_ptr<Line> opened = OpenDescriptorLine(handle, "handle " + std::to_string(handle), error);
  if (!opened) return false;
  Attach(static_cast<ComPort>(port), std::move(opened));
  return true;
}

void HostPorts::Attach(ComPort port, std::unique_ptr<Line> endpoint) {
  Port& p = ports_[port];
  machine_->SendHeldBytes();  // to the line being replaced, before it goes
  p.line = WrapLine(std::move(endpoint), p.wiring.options);
  machine_->AttachLine(port, p.line.get());
  host_->WatchLine(p.line.get());
  if (LineUsesStandardError(p.line->Endpoint())) standardErrorIsCallersLine = true;
}

void HostPorts::Release() {
  if (machine_) machine_->SendHeldBytes();
  for (Port& p : ports_)
    if (p.line) p.line->Release();
}

std::vector<std::string> HostPorts::ConnectFailures() const {
  std::vector<std::string> failures;
  for (int port = 0; port < kComPorts; ++port) {
    const Port& p = ports_[port];
    if (!p.wiring.wired || p.wiring.endpoint.rfind("tcp:", 0) != 0 || p.line) continue;
    failures.push_back(std::string(PortName(port)) + " has no line: " + p.error);
  }
  return failures;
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
