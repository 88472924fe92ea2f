// Model of an 8250/16450/16550 UART: RBR/THR, IER, IIR/FCR, LCR (with DLAB),
// MCR, LSR, MSR, SCR and a 16-byte receive FIFO. Its far side is a Line.
//
// Bytes written to THR are held as a run and handed to the line together: at
// SendHeld (the machine calls it at each look at the host, before it idles and
// before anyone else looks at the line), before any register access that is
// not a THR write or an LSR or MSR read, at each poll, and when the run is
// full. Every byte
// reaches the line in the order written; a program sending byte by byte costs
// one call into the line a run, not one a byte.
#pragma once

#include <cstdint>

#include "pc/hardware/clock_source.h"
#include "pc/line/line.h"

namespace pc {

class Uart {
 public:
  // clock: the time the line's rate is measured in; without one (or before a
  // divisor is set) the UART takes whatever fits in the FIFO.
  explicit Uart(Line* line, const ClockSource* clock = nullptr);

  // Register access; reg is the offset from the base address (0 to 7).
  // LSR and MSR, which a program sending byte by byte reads twice a byte, are
  // answered inline.
  static bool AnswersInline(int reg) { return reg == kLineStatusRegister || reg == kModemStatusRegister; }
  uint8_t Read(int reg) {
    if ((reg & 7) == kLineStatusRegister) return ReadLineStatus();
    if ((reg & 7) == kModemStatusRegister) return ReadModemStatus();
    return ReadRegister(reg);
  }
  // A byte for THR, which a program sending byte by byte writes once a byte, is
  // taken inline.
  void Write(int reg, uint8_t value) {
    if ((reg & 7) == kDataRegister && !Dlab()) {
      Transmit(value);
      return;
    }
    WriteRegister(reg, value);
  }

  // Moves bytes that arrived on the line into the receive FIFO and refreshes
  // the modem status; called at the PC's pump points. Like a real UART it takes
  // no more than its line rate (bit rate / 10 bytes a second, at most one
  // second's worth at once): a caller flooding the line fills the FIFO no faster
  // than a modem could, and the excess overruns as it would on the wire.
  void Poll();
  // Refreshes the modem status only; inside an interrupt handler the FIFO holds
  // what it held when the interrupt came.
  void PollModemStatus();

  // Hands the bytes written to THR and not yet sent to the line.
  void SendHeld() {
    if (heldCount_ > 0) SendHeldRun();
  }

  // The interrupt output as it reaches the 8259: received data available,
  // IER bit 0 set and MCR OUT2 on (likewise for the other sources the IER enables:
  // line status, transmitter empty, modem status).
  bool InterruptRequest() const { return request_; }

  // True while the last poll found the line not clear to send, so that a program
  // with something to send must wait for it.
  bool HoldsSendingBack() const { return holdsSendingBack_; }

  // How many received bytes the program has read from RBR so far.
  uint64_t BytesTaken() const { return bytesTaken_; }

  // How long until the line's pacing lets in the next byte the line holds for
  // it: 0 when it may come now, -1 when none waits or the FIFO is full.
  int64_t MicrosUntilNextByte() const;

  // True once the carrier has been seen up and then down.
  bool CarrierWentDown() const { return carrierWentDown_; }

  // A descriptor to wait on for this UART's line (-1 when none).
  int WaitDescriptor() const;

 private:
  // The register bits the inline answers above read.
  static constexpr uint8_t kReceivedDataEnableBit = 0x01;      // IER
  static constexpr uint8_t kTransmitterEmptyEnableBit = 0x02;  // IER
  static constexpr uint8_t kLineStatusEnableBit = 0x04;        // IER
  static constexpr uint8_t kModemStatusEnableBit = 0x08;       // IER
  static constexpr uint8_t kOut2Bit = 0x08;                    // MCR
  static constexpr uint8_t kCtsBit = 0x10;                     // MSR
  static constexpr uint8_t kModemDeltaBits = 0x0F;             // MSR
  static constexpr uint8_t kDataReadyBit = 0x01;               // LSR
  static constexpr uint8_t kOverrunBit = 0x02;                 // LSR
  static constexpr uint8_t kTransmitterEmptyBits = 0x60;       // LSR: THR and shift register
  static constexpr int kDataRegister = 0;
  static constexpr int kLineStatusRegister = 5;
  static constexpr int kModemStatusRegister = 6;

  enum class Source { kNone, kLineStatus, kReceivedData, kTransmitterEmpty, kModemStatus };

  bool Dlab() const { return lcr_ & 0x80; }
  bool Loopback() const { return mcr_ & 0x10; }
  bool FifoEnabled() const { return fcr_ & 0x01; }
  size_t Capacity() const { return FifoEnabled() ? 16 : 1; }

  uint8_t ReadReceiver();
  uint8_t ReadInterruptId();
  // The registers not answered inline; each access ends with the interrupt
  // output brought up to date.
  uint8_t ReadRegister(int reg);
  uint8_t ReadSelected(int reg);
  // THR and the transmitter always empty; data ready while the FIFO holds a
  // byte; an overrun shown once.
  uint8_t ReadLineStatus() {
    uint8_t value = kTransmitterEmptyBits;
    if (!rx_.Empty()) value |= kDataReadyBit;
    if (overrun_) {
      value |= kOverrunBit;
      overrun_ = false;
      UpdateRequest();
    }
    return value;
  }
  // The lines as the last poll of the line found them: a program that reads MSR
  // in a loop costs the host nothing, and the pump polls the line often enough.
  uint8_t ReadModemStatus() {
    uint8_t value = modemStatus_;
    if (value & kModemDeltaBits) {
      modemStatus_ &= ~kModemDeltaBits;
      UpdateRequest();
    }
    return value;
  }
  void WriteRegister(int reg, uint8_t value);
  void WriteSelected(int reg, uint8_t value);
  // The byte joins the run for the line (or goes back to the receiver in
  // loopback); THR is free again at once.
  void Transmit(uint8_t value) {
    if (Loopback()) {
      Receive(value);
      transmitterEmptyPending_ = true;
      UpdateRequest();
      return;
    }
    if (line_) {
      held_[heldCount_++] = value;
      if (heldCount_ == kMostHeld) SendHeldRun();
    }
    if (transmitterEmptyPending_) return;
    transmitterEmptyPending_ = true;  // the byte left at once
    UpdateRequest();
  }
  void SendHeldRun();
  void WriteInterruptEnable(uint8_t value);
  void WriteFifoControl(uint8_t value);
  void WriteLineControl(uint8_t value);
  void WriteModemControl(uint8_t value);
  void Receive(uint8_t value);
  // carrierJustSeen: a read of the line has just looked at its carrier.
  void RefreshModemStatus(bool carrierJustSeen = false);
  // Works out the interrupt output again after a change of what it depends on.
  void UpdateRequest() { request_ = (mcr_ & kOut2Bit) && HighestSource() != Source::kNone; }
  // The pending source of the highest priority: line status, received data,
  // transmitter empty, modem status (each only while IER enables it).
  Source HighestSource() const {
    if ((ier_ & kLineStatusEnableBit) && overrun_) return Source::kLineStatus;
    if ((ier_ & kReceivedDataEnableBit) && !rx_.Empty()) return Source::kReceivedData;
    if ((ier_ & kTransmitterEmptyEnableBit) && transmitterEmptyPending_) return Source::kTransmitterEmpty;
    if ((ier_ & kModemStatusEnableBit) && (modemStatus_ & kModemDeltaBits)) return Source::kModemStatus;
    return Source::kNone;
  }
  int ReceiveAllowance();
  void StartPacing(int baud);

  static constexpr size_t kMostHeld = 256;  // bytes in a run at most

  Line* line_;
  const ClockSource* clock_;
  uint8_t held_[kMostHeld];  // written to THR, not yet handed to the line
  size_t heldCount_ = 0;
  int64_t bytesPerSecond_ = 0;      // 0: not paced
  int64_t creditMicroBytes_ = 0;    // bytes the line may still deliver, times 10^6
  int64_t pacedAt_ = 0;             // clock reading the credit was last brought up to
  // The receive FIFO: up to 16 bytes in a ring.
  class ReceiveFifo {
   public:
    bool Empty() const { return count_ == 0; }
    size_t Size() const { return count_; }
    void Push(uint8_t byte) { bytes_[(first_ + count_++) % kSize] = byte; }
    uint8_t Pop() {
      uint8_t byte = bytes_[first_];
      first_ = (first_ + 1) % kSize;
      --count_;
      return byte;
    }
    void Clear() { first_ = count_ = 0; }

   private:
    static constexpr size_t kSize = 16;
    uint8_t bytes_[kSize] = {};
    size_t first_ = 0, count_ = 0;
  };

  ReceiveFifo rx_;
  uint8_t ier_ = 0, lcr_ = 0, mcr_ = 0, scr_ = 0, fcr_ = 0;
  uint8_t dll_ = 0, dlm_ = 0;
  bool overrun_ = false;
  bool divisorWritten_ = false;     // a divisor byte was written since DLAB was set
  uint64_t bytesTaken_ = 0;
  uint8_t lastReceived_ = 0;        // RBR keeps its last byte once the FIFO is empty
  uint8_t modemStatus_ = 0;         // MSR: lines in bits 4-7, their changes in bits 0-3
  bool holdsSendingBack_ = false;   // the line's CTS was low at the last poll (not in loopback)
  bool transmitterEmptyPending_ = false;
  bool request_ = false;            // the interrupt output, as of the last change
  bool carrierWentDown_ = false;
};

}  // namespace pc
