// The emulated PC as one object: video memory and console, keyboard buffer,
// interrupt vectors and flag, the 8259, the UARTs of COM1 and COM2 and the clock.
// It is the Board the hardware's entry points work on and the ServiceMachine
// the services work on, and says what their pump points and host questions do.
//
// The program calls the PC's services from one thread. Every service entry is a
// pump point: the machine takes what has arrived (keys, received bytes), delivers
// pending hardware interrupts to the installed vectors, and notices when the
// program only polls with nothing happening, so that its host can let time pass
// (sleep in real runs, jump the virtual clock in tests).
#pragma once

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/hardware/board.h"
#include "pc/hardware/clock_source.h"
#include "pc/hardware/pic.h"
#include "pc/hardware/uart.h"
#include "pc/line/line.h"
#include "pc/services/console_service.h"
#include "pc/services/service_machine.h"

namespace pc {

class Machine;

// What surrounds the machine: the real host (terminal, lines, sleeping) or the
// test script (scripted keys, virtual time).
class MachineHost {
 public:
  virtual ~MachineHost() = default;

  // At pump points: hands over what has arrived (keys into the keyboard buffer).
  virtual void Feed(Machine& machine) = 0;

  // The program has polled for a while with nothing happening: let time pass.
  virtual void Idle(Machine& machine) = 0;

  // At pump points after output: a chance to show the screen (coalesced).
  virtual void Present(Machine& /*machine*/) {}

  // Whether host devices are worth polling at this pump point.
  virtual bool ShouldPollDevices() { return true; }

  // The machine asks ShouldPollDevices and Present at one pump point in this
  // many: a host whose answers read a clock looks less often than a program
  // that works the ports byte by byte comes by (a pump point costs far less
  // than a microsecond, so the looks stay far apart from none).
  virtual int PumpPointsPerLook() { return 1; }

  // True when the devices' far sides change only as time passes or as the
  // machine marks them (a scripted host): a pump point then polls them only after
  // something that can have changed what they would give.
  virtual bool DevicesMoveOnlyWhenMarked() { return false; }

  // Runs the command interpreter on the local console and waits for it.
  virtual void RunShell(Machine& /*machine*/) {}

  // Whether the sysop's screen and keyboard are attached: false when the PC runs
  // without a terminal and no sysop is attached to its served console, or once
  // that terminal has gone away.
  virtual bool LocalConsolePresent() { return true; }

  // The program knows its node number: a host without a terminal serves the
  // node's console to a sysop who attaches.
  virtual void ServeConsole(int /*node*/) {}
  // What the console's list of running doors shows about the call.
  virtual void NoteCallFacts(const ConsoleCallFacts& /*facts*/) {}
  // The console's events since the last call.
  virtual std::vector<ConsoleEvent> TakeConsoleEvents() { return {}; }
};

class Machine final : public ServiceMachine {
 public:
  Machine(ClockSource& clock, MachineHost& host);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine the services work on: the installed one, else a headless machine
  // with the host clock and no serial ports.
  static Machine& Current() { return installed_ ? *installed_ : DefaultMachine(); }
  static void Install(Machine* machine) { installed_ = machine; }
  static Machine* Installed() { return installed_; }

  // Wires a UART to the line at COM1 or COM2 (nullptr removes it: the port's
  // registers then read 0xFF).
  // A line being replaced gets its held bytes first (SendHeldBytes).
  void AttachLine(ComPort port, Line* line);
  Uart* UartAt(ComPort port) { return uarts_[port].get(); }
  // The port's line, with every byte the program has written to THR so far.
  Line* LineAt(ComPort port) override {
    if (uarts_[port]) uarts_[port]->SendHeld();
    return lines_[port];
  }
  // Hands every UART's held THR bytes to its line: for whoever reads what the
  // lines were sent (the host at the end of a program, a test).
  void SendHeldBytes() {
    for (auto& uart : uarts_)
      if (uart) uart->SendHeld();
  }

  // Entry into a PC service. poll: the call only looks for something (a key peek,
  // a clock read, a port read) and found the machine as it was. Most pump points
  // of a program at work have nothing to do (no look at the host due, no
  // interrupt asked, no idle due); they are counted here without a call.
  void Enter(bool poll) override {
    if (!NothingToDo(poll)) EnterFully(poll);
  }
  // Something may have changed what the devices give: time passed, a key was
  // taken, a received byte was read, a UART was programmed, a script was added.
  void MarkDevicesChanged() override { devicesChanged_ = true; }
  // Something happened that the program acted on (output, a key taken).
  void NoteActivity() override {
    idlePolls_ = 0;
    portPolls_ = false;
    hostWait_ = false;
    quietUntil_ = -1;
  }
  // The moment of the clock (microseconds) at which the program last read it.
  void NoteClockRead(int64_t micros) override { lastClockRead_ = micros; }
  int64_t LastClockRead() const override { return lastClockRead_; }
  // The program's timed rules change nothing before this moment of the clock
  // (microseconds): an idle host may sleep until then instead of waking at each
  // whole second. Holds until the program next acts or the machine next idles;
  // -1 when the program has said nothing since, while a key waits in the
  // buffer (the program has not come to it yet: its loop may not be the one
  // that said it) or once a carrier has gone (its watch must see it soon).
  void SetQuietUntil(int64_t micros) override { quietUntil_ = micros; }
  int64_t QuietUntil() const { return keys.Empty() && !AnyCarrierWentDown() ? quietUntil_ : -1; }
  // The program waits for something of the host that sends no wake-up (a file
  // lock another program holds): an idle host looks again soon.
  void NoteHostWait() override { hostWait_ = true; }
  bool WaitingOnHost() const { return hostWait_; }
  // True when the polls since the last activity read a UART that holds sending
  // back (CTS low): the program waits on the hardware, not on a person. Reading
  // the carrier while waiting for a key is not such a wait.
  bool WaitingOnPorts() const { return portPolls_; }
  // How long until a UART's pacing lets in the next byte its line holds (-1 when
  // no byte waits), so that an idle host wakes for it.
  int64_t MicrosUntilPacedByte() const;
  // True once a port's line has had its carrier and lost it.
  bool AnyCarrierWentDown() const override;
  // True once the program has looked for a UART on a port that has none.
  bool ProbedMissingPort(ComPort port) const { return probedMissing_[port]; }
  // Why a wired port has no line (its device's or connection's error), as the
  // host found when it tried to open it; empty when it has one or none was wired.
  void NoteLineError(ComPort port, const std::string& why) { lineErrors_[port] = why; }
  const std::string& LineError(ComPort port) const override { return lineErrors_[port]; }
  // How many polls in a row with nothing happening make the program idle.
  void SetIdleThreshold(int polls) { idleThreshold_ = polls; }

  // Port access as the CPU's IN and OUT instructions. A UART's registers, which
  // a program sending byte by byte reads and writes several times a byte, are
  // answered inline.
  uint8_t In(uint16_t port) override {
    int com = ComAt(port);
    Uart* uart = com >= 0 ? uarts_[com].get() : nullptr;
    if (!uart || !Uart::AnswersInline(port & 7)) return InRegister(port);
    uint8_t value = uart->Read(port & 7);
    NoteUartRead(com, *uart);
    return value;
  }
  void Out(uint16_t port, uint8_t value) override {
    int com = ComAt(port);
    Uart* uart = com >= 0 ? uarts_[com].get() : nullptr;
    if (!uart) {
      OutElsewhere(port, value);
      return;
    }
    // Sending a byte changes nothing the line gives; programming the UART may.
    if ((port & 7) != 0) MarkDevicesChanged();
    uart->Write(port & 7, value);
    pic_.SetRequestBit(kComIrqBits[com], uart->InterruptRequest());
  }

  // The CPU's IN and OUT instructions: a pump point, then the port access. The
  // usual ones of a program sending byte by byte (nothing to do at the pump
  // point, a UART's LSR, MSR or THR) make no call.
  uint8_t PortIn(uint16_t port) {
    if (!NothingToDo(true)) return InAfterEntry(port);
    return In(port);
  }
  void PortOut(uint16_t port, uint8_t value) {
    if (!NothingToDo(false)) {
      OutAfterEntry(port, value);
      return;
    }
    NoteActivity();
    Out(port, value);
  }

  // The services' questions to the host.
  // The caller has every byte sent before the shell takes the line.
  void RunShell() override {
    SendHeldBytes();
    host.RunShell(*this);
  }
  bool LocalConsolePresent() override { return host.LocalConsolePresent(); }
  void ServeConsole(int node) override { host.ServeConsole(node); }
  void NoteCallFacts(const ConsoleCallFacts& facts) override { host.NoteCallFacts(facts); }
  std::vector<ConsoleEvent> TakeConsoleEvents() override { return host.TakeConsoleEvents(); }

  MachineHost& host;

 private:
  friend void RequestTermination();
  friend bool TerminationRequested();
  friend void ClearTerminationRequest();

  static Machine& DefaultMachine();
  // Set from a signal handler by RequestTermination.
  static volatile std::sig_atomic_t terminationAsked_;

  // Counts a pump point that has nothing to do as EnterFully would count it;
  // false (counting nothing) when it has something to do.
  bool NothingToDo(bool poll) {
    if (terminationAsked_ || delivering_ || pointsToLook_ <= 1 || pic_.Asks()) return false;
    if (poll && workPolls_ == 0 && idlePolls_ + 1 >= idleThreshold_) return false;
    --pointsToLook_;
    if (!poll) return true;
    if (workPolls_ > 0)
      --workPolls_;
    else
      ++idlePolls_;
    return true;
  }
  void EnterFully(bool poll);
  static Machine* installed_;

  static constexpr uint16_t kComBases[kComPorts] = {0x3F8, 0x2F8};
  static constexpr int kComIrqs[kComPorts] = {4, 3};
  static constexpr uint8_t kComIrqBits[kComPorts] = {1u << kComIrqs[kCom1], 1u << kComIrqs[kCom2]};
  // The serial port whose eight registers hold the port address; -1 for none.
  static int ComAt(uint16_t port) {
    uint16_t base = port & ~uint16_t{7};
    if (base == kComBases[kCom1]) return kCom1;
    if (base == kComBases[kCom2]) return kCom2;
    return -1;
  }
  // IN and OUT with a pump point that has something to do.
  uint8_t InAfterEntry(uint16_t port);
  void OutAfterEntry(uint16_t port, uint8_t value);
  // The registers In does not answer inline: a UART's other registers (a
  // received byte is counted as work the program was given), the 8259's ports,
  // a serial port without a UART, and the ports with nothing.
  uint8_t InRegister(uint16_t port);
  // After any read of a UART's register: the wait on its CTS, its interrupt output.
  void NoteUartRead(int com, const Uart& uart) {
    if (uart.HoldsSendingBack()) portPolls_ = true;
    pic_.SetRequestBit(kComIrqBits[com], uart.InterruptRequest());
  }
  // The 8259's ports, a serial port without a UART, and the ports with nothing.
  uint8_t InElsewhere(uint16_t port);
  void OutElsewhere(uint16_t port, uint8_t value);
  void NoteReceivedByteTaken();

  void DeliverInterrupts();
  void PollDevices();
  void PollModemLines();
  void CheckTermination();

  Pic pic_;
  std::unique_ptr<Uart> uarts_[kComPorts];
  Line* lines_[kComPorts] = {};
  bool delivering_ = false;
  bool portPolls_ = false;
  bool hostWait_ = false;
  bool probedMissing_[kComPorts] = {};
  std::string lineErrors_[kComPorts];
  int idlePolls_ = 0;
  int workPolls_ = 0;
  int64_t lastClockRead_ = 0;
  int64_t quietUntil_ = -1;
  bool devicesChanged_ = true;
  int idleThreshold_ = 16;
  int pointsToLook_ = 0;  // pump points until the next look at the host
};

}  // namespace pc
