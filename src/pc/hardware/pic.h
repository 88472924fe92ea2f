// Model of the 8259 interrupt controller at ports 0x20 (commands, EOI) and
// 0x21 (the interrupt mask register). Requests are levels: a line stays requested
// while its device holds it high; an IRQ in service blocks itself and every lower
// priority until end-of-interrupt.
#pragma once

#include <cstdint>

namespace pc {

class Pic {
 public:
  uint8_t Read(uint16_t port) const;
  void Write(uint16_t port, uint8_t value);

  // Sets the level of an interrupt request line (IRQ 0 to 7).
  void SetRequest(int irq, bool level) {
    if (irq < 0 || irq > 7) return;
    SetRequestBit(static_cast<uint8_t>(1u << irq), level);
  }
  // The same for the line given as its bit in the request register.
  void SetRequestBit(uint8_t bit, bool level) { irr_ = level ? irr_ | bit : irr_ & ~bit; }

  // True when some unmasked line is requested (it may still wait behind one in
  // service): the cheap test a pump point makes before looking for Pending.
  bool Asks() const { return (irr_ & ~imr_) != 0; }

  // The highest-priority IRQ that is requested, unmasked and not blocked by one in
  // service; -1 when none. Acknowledge marks it in service.
  int Pending() const;
  void Acknowledge(int irq);

 private:
  uint8_t imr_ = 0xFF;  // all masked at power-on, as DOS leaves unused lines
  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  bool readIsr_ = false;  // OCW3: port 0x20 reads ISR instead of IRR
};

}  // namespace pc
