// I/O ports: IN and OUT dispatched to the machine's devices. Defined with the
// assembled machine, whose pump point and UART registers they reach without an
// indirect call: a program sending byte by byte makes three of them a byte.
#include "pc/hardware/ports.h"

#include "pc/machine/machine.h"

namespace pc {

uint8_t inp(uint16_t port) { return Machine::Current().PortIn(port); }

void outp(uint16_t port, uint8_t value) { Machine::Current().PortOut(port, value); }

}  // namespace pc
