// The machine's pump: what happens at every entry into a PC service.
#include "pc/machine/machine.h"

#include <algorithm>
#include <csignal>

#include "pc/services/dosfile.h"
#include "pc/services/dosfile_state.h"

namespace pc {
namespace {

constexpr int kIrqVectorBase = 8;
constexpr uint16_t kPicCommandPort = 0x20;
constexpr uint16_t kPicMaskPort = 0x21;

// Every received byte the program takes from a UART is work it still has to do
// (it goes into the program's own buffer, which the PC cannot see): that many
// polls after it do not count towards going idle, so a program working through
// a full receive buffer is never put to sleep between its bytes.
constexpr int kWorkPollsPerByte = 16;
constexpr int kMostWorkPolls = 1200 * kWorkPollsPerByte;

// The machine a service finds when none is installed: no terminal, no lines.
class HeadlessHost : public MachineHost {
 public:
  void Feed(Machine&) override {}
  void Idle(Machine&) override {}
};

}  // namespace

Machine* Machine::installed_ = nullptr;
volatile std::sig_atomic_t Machine::terminationAsked_ = 0;

Machine& Machine::DefaultMachine() {
  static HostClock clock;
  static HeadlessHost host;
  static Machine machine(clock, host);
  return machine;
}

Board& Board::Current() { return Machine::Current(); }
ServiceMachine& ServiceMachine::Current() { return Machine::Current(); }

void RequestTermination() { Machine::terminationAsked_ = 1; }
bool TerminationRequested() { return Machine::terminationAsked_ != 0; }
void ClearTerminationRequest() { Machine::terminationAsked_ = 0; }

Machine::Machine(ClockSource& clockSource, MachineHost& machineHost)
    : ServiceMachine(clockSource), host(machineHost) {}

Machine::~Machine() {
  if (installed_ == this) installed_ = nullptr;
}

void Machine::AttachLine(ComPort port, Line* line) {
  lines_[port] = line;
  uarts_[port] = line ? std::make_unique<Uart>(line, &clock) : nullptr;
  if (!line) pic_.SetRequest(kComIrqs[port], false);
}

int64_t Machine::MicrosUntilPacedByte() const {
  int64_t soonest = -1;
  for (const auto& uart : uarts_) {
    int64_t wait = uart ? uart->MicrosUntilNextByte() : -1;
    if (wait >= 0 && (soonest < 0 || wait < soonest)) soonest = wait;
  }
  return soonest;
}

bool Machine::AnyCarrierWentDown() const {
  for (const auto& uart : uarts_) {
    if (uart && uart->CarrierWentDown()) return true;
  }
  return false;
}

void Machine::EnterFully(bool poll) {
  CheckTermination();
  bool look = --pointsToLook_ <= 0;
  if (look) pointsToLook_ = host.PumpPointsPerLook();
  if (delivering_) {
    // Inside an interrupt handler only the modem lines move, as often as the
    // host is looked at: the handler empties the FIFO it was called for, and it
    // ends however fast the host line fills. Its end refreshes them again.
    if (look) PollModemLines();
    return;
  }
  if (look && host.ShouldPollDevices()) {
    // What the program wrote to THR goes to the line at each look at the host
    // (and before it idles): a program sending byte by byte then hands the line
    // all it sent since the last look in one run, not a few bytes at a time.
    SendHeldBytes();
    if (devicesChanged_ || !host.DevicesMoveOnlyWhenMarked()) {
      devicesChanged_ = false;
      host.Feed(*this);
      PollDevices();
    }
  }
  if (pic_.Asks()) DeliverInterrupts();
  if (!poll) {
    if (look) host.Present(*this);
    return;
  }
  if (workPolls_ > 0) {
    --workPolls_;
    return;
  }
  if (++idlePolls_ < idleThreshold_) return;
  idlePolls_ = 0;
  host.Idle(*this);
  quietUntil_ = -1;
  devicesChanged_ = false;
  host.Feed(*this);
  PollDevices();
  DeliverInterrupts();
}

void Machine::CheckTermination() {
  if (!terminationAsked_ || DosWritingFile()) return;
  terminationAsked_ = 0;
  throw ProgramEnd{kTerminatedStatus};
}

void Machine::PollDevices() {
  for (int port = 0; port < kComPorts; ++port) {
    if (!uarts_[port]) continue;
    uarts_[port]->Poll();
    pic_.SetRequest(kComIrqs[port], uarts_[port]->InterruptRequest());
  }
}

void Machine::PollModemLines() {
  for (int port = 0; port < kComPorts; ++port) {
    if (!uarts_[port]) continue;
    uarts_[port]->PollModemStatus();
    pic_.SetRequest(kComIrqs[port], uarts_[port]->InterruptRequest());
  }
}

// One interrupt at a time, as the CPU takes them: the handler runs with the
// interrupt flag off until it turns it on again, and the machine does not start
// another delivery until it has returned.
void Machine::DeliverInterrupts() {
  while (interruptsEnabled && !delivering_) {
    int irq = pic_.Pending();
    if (irq < 0) return;
    InterruptHandler handler = vectors[irq + kIrqVectorBase];
    if (!handler) return;  // nobody listens: the request stays pending
    pic_.Acknowledge(irq);
    NoteActivity();
    delivering_ = true;
    interruptsEnabled = false;
    try {
      handler();
    } catch (...) {
      delivering_ = false;
      interruptsEnabled = true;
      throw;
    }
    delivering_ = false;
    interruptsEnabled = true;  // IRET restores the flag the interrupt found
    NoteActivity();
    PollModemLines();  // new bytes wait for the next pump point
  }
}

uint8_t Machine::InElsewhere(uint16_t port) {
  if (port == kPicCommandPort || port == kPicMaskPort) return pic_.Read(port);
  int com = ComAt(port);
  if (com >= 0) probedMissing_[com] = true;
  return 0xFF;
}

void Machine::OutElsewhere(uint16_t port, uint8_t value) {
  if (port == kPicCommandPort || port == kPicMaskPort) pic_.Write(port, value);
}

uint8_t Machine::InAfterEntry(uint16_t port) {
  EnterFully(true);
  return In(port);
}

void Machine::OutAfterEntry(uint16_t port, uint8_t value) {
  EnterFully(false);
  NoteActivity();
  Out(port, value);
}

uint8_t Machine::InRegister(uint16_t port) {
  int com = ComAt(port);
  Uart* uart = com >= 0 ? uarts_[com].get() : nullptr;
  if (!uart) return InElsewhere(port);
  uint64_t taken = uart->BytesTaken();
  uint8_t value = uart->Read(port & 7);
  if (uart->BytesTaken() != taken) NoteReceivedByteTaken();
  NoteUartRead(com, *uart);
  return value;
}

void Machine::NoteReceivedByteTaken() {
  workPolls_ = std::min(workPolls_ + kWorkPollsPerByte, kMostWorkPolls);
  MarkDevicesChanged();  // the FIFO has room for the line's next byte
}

}  // namespace pc
