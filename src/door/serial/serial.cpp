// The door's driver for an 8250-family UART, at register level: reception by the
// received-data interrupt into a 1200-byte ring buffer, polled sending with CTS
// flow control, and the carrier watch on every send and every byte taken.
#include "door/serial/serial.h"

#include "door/carrier.h"
#include "door/door_state.h"
#include "door/time_of_day.h"
#include "pc/hardware/ports.h"
#include "pc/hardware/vectors.h"

namespace {

// Register offsets from the base address.
constexpr uint16_t kRbr = 0;  // receive/transmit holding; divisor low byte
constexpr uint16_t kIer = 1;  // interrupt enable; divisor high byte
constexpr uint16_t kFcr = 2;
constexpr uint16_t kLcr = 3;
constexpr uint16_t kMcr = 4;
constexpr uint16_t kLsr = 5;
constexpr uint16_t kMsr = 6;

constexpr uint8_t kLsrDataReady = 0x01;
constexpr uint8_t kLsrTransmitEmpty = 0x20;
constexpr uint8_t kMsrClearToSend = 0x10;
constexpr uint8_t kMsrCarrier = 0x80;

constexpr uint16_t kPicCommand = 0x20;
constexpr uint16_t kPicMask = 0x21;
constexpr uint8_t kEndOfInterrupt = 0x20;

// A send that finds CTS low (or the transmitter busy) for longer than this, on the
// PC clock, has lost its line: a modem that holds CTS low for a minute is not
// coming back, and the door must not hang silently.
constexpr int32_t kLineStallSeconds = 60;

constexpr int kRingSize = 1200;

struct PortState {
  int16_t index = 0;
  int32_t baud = 0;
  uint16_t base = 0;
  uint16_t rbr = 0, ier = 0, fcr = 0, lcr = 0, mcr = 0, lsr = 0, msr = 0;
  uint8_t vector = 0;
  uint8_t enableMask = 0xFF;
  uint8_t disableBit = 0;
  pc::InterruptHandler savedVector = nullptr;
  uint8_t openCount = 0;
};

// The receive ring: empty when read == write; one slot always stays free.
struct Ring {
  uint8_t bytes[kRingSize] = {};
  int read = 0;
  int write = 0;
};

PortState port;
Ring rx;

int Next(int slot) { return slot + 1 == kRingSize ? 0 : slot + 1; }

// The masks of the interrupt controller for IRQ 2 to 7.
uint8_t IrqBit(int16_t irq) { return static_cast<uint8_t>(1u << irq); }

void SetRegisters(uint16_t base) {
  port.base = base;
  port.rbr = base + kRbr;
  port.ier = base + kIer;
  port.fcr = base + kFcr;
  port.lcr = base + kLcr;
  port.mcr = base + kMcr;
  port.lsr = base + kLsr;
  port.msr = base + kMsr;
}

// No UART answers at the address when all three registers read 0xFF.
bool UartPresent() {
  return !(pc::inp(port.rbr) == 0xFF && pc::inp(port.lsr) == 0xFF && pc::inp(port.lcr) == 0xFF);
}

// The standard rates the UART is set to, slowest first, with their divisors.
struct StandardRate {
  int32_t baud;
  int divisor;
};
constexpr StandardRate kRates[] = {{300, 384},  {1200, 96},  {2400, 48},  {4800, 24},   {9600, 12},
                                   {19200, 6},  {38400, 3},  {57600, 2},  {115200, 1}};

// The divisor of the given speed, or of the next higher standard rate when the
// UART cannot be set to it exactly (14400 runs at 19200, 33600 at 38400).
// Speeds above 115200 run at 115200, and so does a speed of 0 or below: a drop
// file that gives no speed has a line as fast as it goes (ptys and sockets have
// no speed at all).
int Divisor(int32_t baud) {
  if (baud <= 0) return 1;
  for (const StandardRate& rate : kRates)
    if (baud <= rate.baud) return rate.divisor;
  return 1;
}

// The wait of WaitFor once the register has not shown the bit at once.
void WaitLonger(uint16_t reg, uint8_t bit) {
  int32_t start = GetTime();
  while (!(pc::inp(reg) & bit)) {
    if (!(pc::inp(port.msr) & kMsrCarrier)) CarrierLost();
    if (SecondsSince(start) > kLineStallSeconds) CarrierLost();
  }
}

// Waits until the register shows the bit. A carrier that drops meanwhile, or a
// wait longer than kLineStallSeconds, ends the call as a lost carrier.
inline void WaitFor(uint16_t reg, uint8_t bit) {
  if (pc::inp(reg) & bit) return;
  WaitLonger(reg, bit);
}

void SendByte(uint8_t byte) {
  WaitFor(port.msr, kMsrClearToSend);
  WaitFor(port.lsr, kLsrTransmitEmpty);
  pc::outp(port.rbr, byte);
}

}  // namespace

void ResetSerialState() {
  port = PortState{};
  rx.read = 0;
  rx.write = 0;
}

int16_t ComOpen(int16_t index, int32_t baud, int16_t irq, int16_t base) {
  port.index = index;
  port.baud = baud;
  rx.read = 0;
  rx.write = 0;

  if (index == 0) {
    SetRegisters(0x3F8);
    port.vector = 0x0C;
    port.enableMask = 0xEF;
    port.disableBit = 0x10;
  } else if (index == 1) {
    SetRegisters(0x2F8);
    port.vector = 0x0B;
    port.enableMask = 0xF7;
    port.disableBit = 0x08;
  } else if (index == 2 || index == 3) {
    if (irq < 2 || irq > 7) return 1;
    SetRegisters(static_cast<uint16_t>(base));
    port.vector = static_cast<uint8_t>(irq + 8);
    port.enableMask = static_cast<uint8_t>(~IrqBit(irq));
    port.disableBit = IrqBit(irq);
  } else {
    return 1;
  }

  if (!UartPresent()) return 1;

  port.savedVector = pc::DosGetVector(port.vector);
  pc::DosSetVector(port.vector, ComReceiveIsr);
  pc::outp(port.fcr, 0xC1);  // FIFO on, receive trigger at 14 bytes
  pc::outp(port.mcr, 0x0B);  // DTR, RTS and OUT2
  pc::outp(port.ier, 0x01);  // received-data interrupt only
  pc::outp(kPicMask, pc::inp(kPicMask) & port.enableMask);
  ++port.openCount;
  return 0;
}

int16_t ComSetLine(int16_t parity, int16_t bits) {
  if (port.index < 0 || port.index > 4 || parity > 1 || bits > 8 || bits < 5) return 2;
  if (!UartPresent()) return 1;
  uint8_t line = static_cast<uint8_t>((parity == 1 ? 0x18 : 0) + (bits - 5));
  int divisor = Divisor(port.baud);
  // While the divisor is open, offset 0 reads the divisor, not the received
  // bytes: a receive interrupt then would find data ready for ever. The port
  // has been taking bytes since ComOpen, so interrupts stay off meanwhile.
  pc::CpuDisableInterrupts();
  pc::outp(port.lcr, 0x80);  // divisor access
  pc::outp(port.rbr, divisor & 0xFF);
  pc::outp(port.ier, divisor >> 8);
  pc::outp(port.lcr, line);
  pc::CpuEnableInterrupts();
  return 0;
}

void ComClose() {
  if (port.openCount == 0) return;
  pc::outp(port.ier, 0);
  pc::outp(port.fcr, 0);
  pc::outp(kPicMask, pc::inp(kPicMask) | port.disableBit);
  pc::DosSetVector(port.vector, port.savedVector);
  // The modem control register is left alone: DTR and RTS stay up for the BBS.
  port.openCount = 0;
}

void ComPutChar(int16_t byte) {
  if (port.openCount == 0) return;
  ComCheckCarrier();
  SendByte(static_cast<uint8_t>(byte & 0xFF));
}

void ComPutString(std::string_view text) {
  if (port.openCount == 0) return;
  ComCheckCarrier();
  for (char ch : text) SendByte(static_cast<uint8_t>(ch));
}

int16_t ComGetChar() {
  if (port.openCount == 0) return -1;
  ComCheckCarrier();
  if (rx.read == rx.write) return -1;
  uint8_t byte = rx.bytes[rx.read];
  rx.read = Next(rx.read);
  return byte;
}

int16_t ComRxEmpty() { return rx.read == rx.write ? 1 : 0; }

int16_t ComPeekChar() {
  if (rx.read == rx.write) return -1;
  return rx.bytes[rx.read];
}

void ComFlush() {
  rx.read = 0;
  rx.write = 0;
}

void ComCheckCarrier() {
  if (pc::inp(port.msr) & kMsrCarrier) return;
  CarrierLost();
}

bool ComCarrierUp() { return port.openCount != 0 && (pc::inp(port.msr) & kMsrCarrier) != 0; }

void ComWatchCarrier() {
  if (port.openCount != 0) ComCheckCarrier();
}

// Empties the UART on each interrupt; when the ring is full the oldest byte goes.
void ComReceiveIsr() {
  pc::CpuDisableInterrupts();
  while (pc::inp(port.lsr) & kLsrDataReady) {
    rx.bytes[rx.write] = pc::inp(port.rbr);
    rx.write = Next(rx.write);
    if (rx.write == rx.read) rx.read = Next(rx.read);
  }
  pc::CpuEnableInterrupts();
  pc::outp(kPicCommand, kEndOfInterrupt);
}
