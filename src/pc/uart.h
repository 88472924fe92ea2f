// Model of an 8250/16450/16550 UART: RBR/THR, IER, IIR/FCR, LCR (with DLAB),
// MCR, LSR, MSR, SCR and a 16-byte receive FIFO. Its far side is a Line.
#pragma once

#include <cstdint>
#include <deque>

#include "pc/line.h"

namespace pc {

class Uart {
 public:
  explicit Uart(Line* line);

  // Register access; reg is the offset from the base address (0 to 7).
  uint8_t Read(int reg);
  void Write(int reg, uint8_t value);

  // Moves bytes that arrived on the line into the receive FIFO and refreshes
  // the modem status; called at the PC's pump points.
  void Poll();

  // The interrupt output as it reaches the 8259: received data available,
  // IER bit 0 set and MCR OUT2 on (likewise for the other sources the IER enables:
  // line status, transmitter empty, modem status).
  bool InterruptRequest() const;

  // True while the last poll found the line not clear to send, so that a program
  // with something to send must wait for it.
  bool HoldsSendingBack() const;

  // A descriptor to wait on for this UART's line (-1 when none).
  int WaitDescriptor() const;

 private:
  enum class Source { kNone, kLineStatus, kReceivedData, kTransmitterEmpty, kModemStatus };

  bool Dlab() const { return lcr_ & 0x80; }
  bool Loopback() const { return mcr_ & 0x10; }
  bool FifoEnabled() const { return fcr_ & 0x01; }
  size_t Capacity() const { return FifoEnabled() ? 16 : 1; }

  uint8_t ReadReceiver();
  uint8_t ReadInterruptId();
  uint8_t ReadLineStatus();
  uint8_t ReadModemStatus();
  void Transmit(uint8_t value);
  void WriteInterruptEnable(uint8_t value);
  void WriteFifoControl(uint8_t value);
  void WriteLineControl(uint8_t value);
  void WriteModemControl(uint8_t value);
  void Receive(uint8_t value);
  void RefreshModemStatus();
  Source HighestSource() const;

  Line* line_;
  std::deque<uint8_t> rx_;
  uint8_t ier_ = 0, lcr_ = 0, mcr_ = 0, scr_ = 0, fcr_ = 0;
  uint8_t dll_ = 0, dlm_ = 0;
  bool overrun_ = false;
  bool divisorWritten_ = false;     // a divisor byte was written since DLAB was set
  uint8_t lastReceived_ = 0;        // RBR keeps its last byte once the FIFO is empty
  uint8_t modemStatus_ = 0;         // MSR: lines in bits 4-7, their changes in bits 0-3
  bool transmitterEmptyPending_ = false;
};

}  // namespace pc
