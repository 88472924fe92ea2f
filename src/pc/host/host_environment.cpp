// Keys, drawing, sleeping and the shell on the real host.
#include "pc/host/host_environment.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "pc/host/host_console_directory.h"
#include "pc/host/host_ports.h"
#include "pc/host/host_shell.h"
#include "pc/host/host_signals.h"
#include "pc/services/machine_settings.h"

namespace pc {
namespace {

constexpr auto kDevicePollInterval = std::chrono::milliseconds(1);
constexpr auto kDrawInterval = std::chrono::milliseconds(5);
// Each look at the devices and the screen reads the clock; a door sending byte
// by byte passes several pump points a byte, each well under a microsecond, so
// this many of them take far less than the millisecond between device looks.
constexpr int kPumpPointsPerLook = 256;
constexpr int kHardwareWaitMs = 2;     // the program waits on CTS or the transmitter
constexpr int kUnwatchedLineMs = 10;   // a line with no descriptor to wait on
constexpr int kHostWaitMs = 10;        // a file lock held by another program
constexpr int64_t kMicrosPerSecond = 1000000;
constexpr uint64_t kWakeSpreadMicros = 100000;  // a tenth of a second
constexpr int64_t kLongestSleepMicros = int64_t{3600} * kMicrosPerSecond;
constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

// A waiting door wakes for each new second of its clock at its own moment within
// the first tenth of it, taken from its process number: the thousands of doors
// of a server, all waiting, do not wake together at the stroke of every second
// and hold up the one caller who types meanwhile.
HostEnvironment::HostEnvironment(HostTerminal* terminal)
    : terminal_(terminal),
      wakeMomentMicros_(static_cast<int64_t>((static_cast<uint64_t>(getpid()) * 2654435761u) % kWakeSpreadMicros)) {}

HostEnvironment::~HostEnvironment() = default;

bool HostEnvironment::LocalConsolePresent() {
  return TerminalPresent() || (console_ && console_->Attached());
}

// A door on a terminal keeps it and serves no console, unless the sysop named
// the console directory: a BBS may start a socket door on a pty nobody reads,
// and the door cannot tell that terminal from the sysop's.
void HostEnvironment::ServeConsole(int node) {
  std::string given = MachineSetting("console");
  if ((terminal_ && given.empty()) || consoleAsked_) return;
  consoleAsked_ = true;
  std::string reason;
  std::string directory = ConsoleDirectoryPath(given);
  node = std::max(node, 0);  // a negative node is served as node 0
  console_ = ConsoleServer::Start(directory, node, Machine::Current().video, words_, reason);
  if (console_ || StandardErrorIsCallersLine()) return;
  std::fprintf(stderr, "%s: node %d serves no sysop console: %s\n", words_.name.c_str(), node, reason.c_str());
}

void HostEnvironment::NoteCallFacts(const ConsoleCallFacts& facts) {
  if (console_) console_->SetCallFacts(facts);
}

std::vector<ConsoleEvent> HostEnvironment::TakeConsoleEvents() {
  if (!console_) return {};
  return console_->TakeEvents();
}

void HostEnvironment::WatchLine(LineStack* line) {
  line->Watch().SetHangupSignalDropsCarrier(!terminal_ || line->Endpoint().IsControllingTerminal());
  lines_.push_back(line);
}

void HostEnvironment::Feed(Machine& machine) {
  NoticeLostTerminal();
  if (console_) console_->Feed(machine.keys);
  if (!TerminalPresent()) return;
  uint16_t key = 0;
  while (machine.keys.HasRoom() && terminal_->ReadKey(key)) machine.keys.Push(key);
}

int HostEnvironment::PumpPointsPerLook() { return kPumpPointsPerLook; }

bool HostEnvironment::ShouldPollDevices() {
  Clock::time_point now = Clock::now();
  if (now - lastDevicePoll_ < kDevicePollInterval) return false;
  lastDevicePoll_ = now;
  return true;
}

void HostEnvironment::Present(Machine& machine) {
  if (!machine.video.dirty) return;
  if (Clock::now() - lastDraw_ < kDrawInterval) return;
  Draw(machine);
}

void HostEnvironment::Draw(Machine& machine) {
  lastDraw_ = Clock::now();
  if (!machine.video.dirty) return;
  machine.video.dirty = false;
  if (console_) console_->ShowScreen();
  if (!TerminalPresent()) return;
  const VideoMemory& v = machine.video;
  terminal_->Draw(v.cells, v.row, v.col, v.cursorShape);
}

// The program waits: what the lines hold goes to the caller before it sleeps.
void HostEnvironment::Idle(Machine& machine) {
  Draw(machine);
  machine.SendHeldBytes();
  PushLines();
  Sleep(machine);
  lastDevicePoll_ = Clock::now();
}

// No later than the next whole second of the PC's clock (and this process's
// moment in it), so that every rule on the whole-second clock sees its second
// on time, unless the program said its rules change nothing before a later
// second; nor than the moment a UART's pacing lets the next waiting byte in.
// A line whose caller has gone is no longer waited on: its loss must reach the
// program's carrier watch within the second, not at the end of a long sleep.
int HostEnvironment::SleepTimeoutMs(Machine& machine, bool everyLineHasItsCaller) const {
  int64_t now = machine.clock.NowMicros() - wakeMomentMicros_;
  int64_t intoSecond = ((now % kMicrosPerSecond) + kMicrosPerSecond) % kMicrosPerSecond;
  int64_t wait = kMicrosPerSecond - intoSecond;
  if (machine.QuietUntil() >= 0 && everyLineHasItsCaller) {
    wait = std::max(wait, std::min(machine.QuietUntil() - now, kLongestSleepMicros));
  }
  int timeout = static_cast<int>((wait + 999) / 1000);
  if (machine.WaitingOnPorts()) timeout = std::min(timeout, kHardwareWaitMs);
  if (machine.WaitingOnHost()) timeout = std::min(timeout, kHostWaitMs);
  if (console_ && console_->ListingWaits()) timeout = std::min(timeout, ConsoleServer::kListingWaitMs);
  int64_t paced = machine.MicrosUntilPacedByte();
  if (paced >= 0) timeout = std::min(timeout, static_cast<int>((paced + 999) / 1000));
  for (LineStack* line : lines_) {
    const Line& endpoint = line->Endpoint();
    if (endpoint.WaitDescriptor() < 0) timeout = std::min(timeout, kUnwatchedLineMs);
    if (endpoint.HoldsOutput() && endpoint.OutputDescriptor() < 0) timeout = std::min(timeout, kUnwatchedLineMs);
  }
  return std::max(timeout, 1);
}

// Sleeps until a key or a byte arrives, held output can go on, a signal comes,
// or the timeout passes. A line is waited on while its caller is there (it
// reads ahead of its UART, so a hang-up wakes it even behind queued bytes); a
// sysop terminal that hangs up leaves the set for good. A line whose hang-up
// ends the wait is not looked at first (the wait is its look), and hears what
// the wait found on it for the read that follows.
void HostEnvironment::Sleep(Machine& machine) {
  std::vector<pollfd> fds;
  std::vector<std::pair<Line*, size_t>> waited;  // each watched line's place in fds
  bool watchKeys = TerminalPresent() && machine.keys.HasRoom();
  if (watchKeys) fds.push_back({terminal_->KeyDescriptor(), POLLIN, 0});
  bool everyLineHasItsCaller = true;
  for (LineStack* line : lines_) {
    Line& endpoint = line->Endpoint();
    if (endpoint.HoldsOutput() && endpoint.OutputDescriptor() >= 0) fds.push_back({endpoint.OutputDescriptor(), POLLOUT, 0});
    bool carrier = endpoint.HangUpEndsWait() ? line->CarrierAsLastSeen() : line->CarrierDetect();
    bool hasItsCaller = carrier && line->WantsInput();
    if (!hasItsCaller) everyLineHasItsCaller = false;
    if (endpoint.WaitDescriptor() < 0 || !hasItsCaller) continue;
    waited.emplace_back(&endpoint, fds.size());
    fds.push_back({endpoint.WaitDescriptor(), POLLIN | POLLRDHUP, 0});
  }
  if (SignalWakeDescriptor() >= 0) fds.push_back({SignalWakeDescriptor(), POLLIN, 0});
  size_t consoleFds = fds.size();
  if (console_) console_->AddToPoll(fds);
  int woken = poll(fds.data(), fds.size(), SleepTimeoutMs(machine, everyLineHasItsCaller));
  if (woken >= 0) {
    for (const auto& [endpoint, at] : waited) endpoint->TakeWaitEvents(fds[at].revents);
  }
  if (SignalWakeDescriptor() >= 0 && (fds[consoleFds - 1].revents & POLLIN)) TakeSignalWake();
  if (watchKeys && (fds[0].revents & kGone)) terminalLost_ = true;
  if (console_) console_->TakePollResults(fds.data() + consoleFds, fds.size() - consoleFds);
}

void HostEnvironment::PushLines() {
  for (LineStack* line : lines_) {
    if (!line->Watch().HungUpBySignal()) line->Endpoint().PushOut();
  }
}

void HostEnvironment::NoticeLostTerminal() {
  if (terminal_ && HangupReceived() && HangupSignalIsTheTerminals()) terminalLost_ = true;
}

bool HostEnvironment::HangupSignalIsTheTerminals() const {
  for (const LineStack* line : lines_) {
    if (line->Watch().HangupSignalDropsCarrier()) return false;
  }
  return true;
}

// The shell runs on the sysop's terminal: the PC's own, or the attached one.
void HostEnvironment::RunShell(Machine& machine) {
  PushLines();  // what the program sent before the shell goes to the caller now
  if (TerminalPresent()) {
    RunShellOnTerminal(machine);
    return;
  }
  if (!console_ || !console_->Attached()) return;  // no console to run it on
  Draw(machine);
  console_->RunShell();
  machine.video.dirty = true;
  Draw(machine);
}

void HostEnvironment::RunShellOnTerminal(Machine& machine) {
  Draw(machine);
  terminal_->Suspend();
  pid_t child = fork();
  if (child == 0) ExecShell();
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  terminal_->Resume();
  machine.video.dirty = true;
  Draw(machine);
}

}  // namespace pc
