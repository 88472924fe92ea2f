// The UART model. Transmission is immediate: a byte written to THR leaves the
// chip at once (into the run the line gets next), so THR and the transmitter
// always read as empty. Reception takes
// from the line only what the holding register or the FIFO can hold; the rest
// waits in the line until the program reads.
#include "pc/hardware/uart.h"

#include <algorithm>

namespace pc {
namespace {

// Register offsets.
constexpr int kData = 0;  // RBR / THR, DLL with DLAB
constexpr int kInterruptEnable = 1;  // IER, DLM with DLAB
constexpr int kInterruptId = 2;  // IIR on read, FCR on write
constexpr int kLineControl = 3;
constexpr int kModemControl = 4;
constexpr int kLineStatus = 5;
constexpr int kModemStatus = 6;
constexpr int kScratch = 7;

// IER bits.
constexpr uint8_t kIerTransmitterEmpty = 0x02;

// MCR bits.
constexpr uint8_t kMcrDtr = 0x01;
constexpr uint8_t kMcrRts = 0x02;
constexpr uint8_t kMcrOut1 = 0x04;
constexpr uint8_t kMcrOut2 = 0x08;

// MSR bits: the lines in the high nibble, their changes in the low one.
constexpr uint8_t kMsrCts = 0x10;
constexpr uint8_t kMsrDsr = 0x20;
constexpr uint8_t kMsrRi = 0x40;
constexpr uint8_t kMsrDcd = 0x80;
constexpr uint8_t kMsrDeltaCts = 0x01;
constexpr uint8_t kMsrDeltaDsr = 0x02;
constexpr uint8_t kMsrTrailingRi = 0x04;
constexpr uint8_t kMsrDeltaDcd = 0x08;
constexpr uint8_t kMsrDeltas = 0x0F;

// IIR values.
constexpr uint8_t kIirNone = 0x01;
constexpr uint8_t kIirLineStatus = 0x06;
constexpr uint8_t kIirReceivedData = 0x04;
constexpr uint8_t kIirTransmitterEmpty = 0x02;
constexpr uint8_t kIirModemStatus = 0x00;
constexpr uint8_t kIirFifoEnabled = 0xC0;

constexpr int kUartClockRate = 115200;  // 1.8432 MHz / 16
constexpr int kBitsPerByte = 10;        // start bit, 8 data bits, stop bit
constexpr int64_t kMicrosPerSecond = 1000000;

}  // namespace

Uart::Uart(Line* line, const ClockSource* clock) : line_(line), clock_(clock) {
  RefreshModemStatus();
  modemStatus_ &= ~kMsrDeltas;  // nothing has changed yet
  UpdateRequest();
}

uint8_t Uart::ReadRegister(int reg) {
  SendHeld();
  uint8_t value = ReadSelected(reg);
  UpdateRequest();
  return value;
}

uint8_t Uart::ReadSelected(int reg) {
  switch (reg & 7) {
    case kData:
      return Dlab() ? dll_ : ReadReceiver();
    case kInterruptEnable:
      return Dlab() ? dlm_ : ier_;
    case kInterruptId:
      return ReadInterruptId();
    case kLineControl:
      return lcr_;
    case kModemControl:
      return mcr_;
    case kLineStatus:
      return ReadLineStatus();
    case kModemStatus:
      return ReadModemStatus();
    case kScratch:
      return scr_;
  }
  return 0xFF;
}

void Uart::WriteRegister(int reg, uint8_t value) {
  SendHeld();
  WriteSelected(reg, value);
  UpdateRequest();
}

void Uart::WriteSelected(int reg, uint8_t value) {
  switch (reg & 7) {
    case kData:
      if (Dlab()) {
        dll_ = value;
        divisorWritten_ = true;
      } else {
        Transmit(value);
      }
      return;
    case kInterruptEnable:
      if (Dlab()) {
        dlm_ = value;
        divisorWritten_ = true;
      } else {
        WriteInterruptEnable(value);
      }
      return;
    case kInterruptId:
      WriteFifoControl(value);
      return;
    case kLineControl:
      WriteLineControl(value);
      return;
    case kModemControl:
      WriteModemControl(value);
      return;
    case kScratch:
      scr_ = value;
      return;
    default:
      return;  // LSR and MSR are read-only
  }
}

void Uart::Poll() {
  SendHeld();
  bool carrierJustSeen = false;
  if (line_ && !Loopback()) {
    uint8_t buffer[16];
    int room = std::min(static_cast<int>(Capacity() - rx_.Size()), ReceiveAllowance());
    carrierJustSeen = room > 0;
    int n = room > 0 ? line_->ReadAvailable(buffer, room) : 0;
    for (int i = 0; i < n; ++i) rx_.Push(buffer[i]);
    if (bytesPerSecond_ > 0) creditMicroBytes_ -= int64_t{n} * kMicrosPerSecond;
  }
  RefreshModemStatus(carrierJustSeen);
  UpdateRequest();
}

void Uart::PollModemStatus() {
  SendHeld();
  RefreshModemStatus();
  UpdateRequest();
}

void Uart::SendHeldRun() {
  size_t count = heldCount_;
  heldCount_ = 0;
  line_->WriteRun(held_, count);
}

// How many bytes the line may deliver now: the credit its rate has earned since
// the last reading, up to one second's worth.
int Uart::ReceiveAllowance() {
  if (bytesPerSecond_ == 0 || !clock_) return static_cast<int>(Capacity());
  int64_t now = clock_->NowMicros();
  int64_t elapsed = now - pacedAt_;
  pacedAt_ = now;
  if (elapsed < 0) elapsed = 0;  // the host clock was set back
  int64_t ceiling = bytesPerSecond_ * kMicrosPerSecond;
  elapsed = std::min(elapsed, kMicrosPerSecond);
  creditMicroBytes_ = std::min(creditMicroBytes_ + elapsed * bytesPerSecond_, ceiling);
  return static_cast<int>(std::min<int64_t>(creditMicroBytes_ / kMicrosPerSecond, Capacity()));
}

int64_t Uart::MicrosUntilNextByte() const {
  if (!line_ || Loopback() || !line_->HoldsInput()) return -1;
  if (rx_.Size() >= Capacity()) return -1;  // the program takes what the FIFO holds first
  if (bytesPerSecond_ == 0 || !clock_) return 0;
  int64_t elapsed = std::max<int64_t>(clock_->NowMicros() - pacedAt_, 0);
  int64_t credit = creditMicroBytes_ + elapsed * bytesPerSecond_;
  if (credit >= kMicrosPerSecond) return 0;
  return (kMicrosPerSecond - credit + bytesPerSecond_ - 1) / bytesPerSecond_;
}

int Uart::WaitDescriptor() const { return line_ ? line_->WaitDescriptor() : -1; }

uint8_t Uart::ReadReceiver() {
  if (rx_.Empty()) return lastReceived_;
  ++bytesTaken_;
  lastReceived_ = rx_.Pop();
  return lastReceived_;
}

uint8_t Uart::ReadInterruptId() {
  uint8_t fifoBits = FifoEnabled() ? kIirFifoEnabled : 0;
  switch (HighestSource()) {
    case Source::kLineStatus:
      return fifoBits | kIirLineStatus;
    case Source::kReceivedData:
      return fifoBits | kIirReceivedData;
    case Source::kTransmitterEmpty:
      transmitterEmptyPending_ = false;  // reading IIR acknowledges this source
      return fifoBits | kIirTransmitterEmpty;
    case Source::kModemStatus:
      return fifoBits | kIirModemStatus;
    case Source::kNone:
      break;
  }
  return fifoBits | kIirNone;
}

void Uart::WriteInterruptEnable(uint8_t value) {
  bool enablingTransmitter = (value & kIerTransmitterEmpty) && !(ier_ & kIerTransmitterEmpty);
  ier_ = value & 0x0F;
  if (enablingTransmitter) transmitterEmptyPending_ = true;  // THR is empty already
}

void Uart::WriteFifoControl(uint8_t value) {
  bool enable = value & 0x01;
  if (enable != FifoEnabled()) rx_.Clear();  // switching the FIFO on or off resets it
  if (enable && (value & 0x02)) rx_.Clear();
  fcr_ = value & 0xC9;
}

void Uart::WriteLineControl(uint8_t value) {
  bool endsDivisorAccess = Dlab() && !(value & 0x80);
  lcr_ = value;
  if (!endsDivisorAccess) return;
  uint16_t divisor = static_cast<uint16_t>(dlm_ << 8 | dll_);
  if (divisorWritten_ && divisor != 0 && line_) {
    line_->SetSpeed(kUartClockRate / divisor);
    StartPacing(kUartClockRate / divisor);
  }
  divisorWritten_ = false;
}

// In loopback the outputs are wired back to the inputs inside the chip. A real
// chip then drops DTR and RTS on the connector; here the line keeps what it had,
// so probing a port in loopback never hangs up a call.
void Uart::WriteModemControl(uint8_t value) {
  mcr_ = value & 0x1F;
  if (!Loopback() && line_) line_->SetModemControl(mcr_ & kMcrDtr, mcr_ & kMcrRts);
  RefreshModemStatus();
}

void Uart::Receive(uint8_t value) {
  if (rx_.Size() >= Capacity()) {
    overrun_ = true;
    return;
  }
  rx_.Push(value);
}

void Uart::RefreshModemStatus(bool carrierJustSeen) {
  uint8_t lines = 0;
  if (Loopback()) {
    if (mcr_ & kMcrRts) lines |= kMsrCts;
    if (mcr_ & kMcrDtr) lines |= kMsrDsr;
    if (mcr_ & kMcrOut1) lines |= kMsrRi;
    if (mcr_ & kMcrOut2) lines |= kMsrDcd;
  } else if (line_) {
    lines |= kMsrDsr;  // the modem is there and powered
    if (line_->ClearToSend()) lines |= kMsrCts;
    if (carrierJustSeen ? line_->CarrierAsJustSeen() : line_->CarrierDetect()) lines |= kMsrDcd;
  }
  uint8_t old = modemStatus_ & ~kMsrDeltas;
  uint8_t changed = old ^ lines;
  uint8_t deltas = modemStatus_ & kMsrDeltas;
  if (changed & kMsrCts) deltas |= kMsrDeltaCts;
  if (changed & kMsrDsr) deltas |= kMsrDeltaDsr;
  if ((old & kMsrRi) && !(lines & kMsrRi)) deltas |= kMsrTrailingRi;
  if (changed & kMsrDcd) deltas |= kMsrDeltaDcd;
  if ((old & kMsrDcd) && !(lines & kMsrDcd) && !Loopback()) carrierWentDown_ = true;
  modemStatus_ = lines | deltas;
  holdsSendingBack_ = line_ && !Loopback() && !(lines & kMsrCts);
}

// From a divisor on, reception runs at its rate, starting with a full second's
// credit so that what is waiting comes in at once.
void Uart::StartPacing(int baud) {
  bytesPerSecond_ = std::max(1, baud / kBitsPerByte);
  creditMicroBytes_ = bytesPerSecond_ * kMicrosPerSecond;
  pacedAt_ = clock_ ? clock_->NowMicros() : 0;
}

}  // namespace pc
