// The 8259 interrupt controller: mask register, request and in-service registers,
// fixed priority (IRQ 0 highest) and end-of-interrupt commands.
#include "pc/hardware/pic.h"

namespace pc {
namespace {

constexpr uint16_t kMaskPort = 0x21;

constexpr uint8_t kNonSpecificEoi = 0x20;
constexpr uint8_t kSpecificEoi = 0x60;   // low three bits name the IRQ
constexpr uint8_t kReadIrr = 0x0A;       // OCW3
constexpr uint8_t kReadIsr = 0x0B;       // OCW3

uint8_t Bit(int irq) { return static_cast<uint8_t>(1u << irq); }

}  // namespace

uint8_t Pic::Read(uint16_t port) const {
  if (port == kMaskPort) return imr_;
  return readIsr_ ? isr_ : irr_;
}

void Pic::Write(uint16_t port, uint8_t value) {
  if (port == kMaskPort) {
    imr_ = value;
    return;
  }
  if (value == kNonSpecificEoi) {
    for (int irq = 0; irq < 8; ++irq) {
      if (isr_ & Bit(irq)) {
        isr_ &= ~Bit(irq);
        return;
      }
    }
    return;
  }
  if ((value & 0xF8) == kSpecificEoi) {
    isr_ &= ~Bit(value & 7);
    return;
  }
  if (value == kReadIrr) readIsr_ = false;
  if (value == kReadIsr) readIsr_ = true;
}

int Pic::Pending() const {
  if (!Asks()) return -1;
  for (int irq = 0; irq < 8; ++irq) {
    if (isr_ & Bit(irq)) return -1;  // this one and everything below it must wait
    if ((irr_ & Bit(irq)) && !(imr_ & Bit(irq))) return irq;
  }
  return -1;
}

void Pic::Acknowledge(int irq) {
  if (irq < 0 || irq > 7) return;
  isr_ |= Bit(irq);
}

}  // namespace pc
