// I/O port access, dispatched to the PC's device models (UARTs at 0x3F8 and 0x2F8,
// the 8259 interrupt controller at 0x20/0x21). A port with no device reads 0xFF.
#pragma once

#include <cstdint>

namespace pc {

uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);

}  // namespace pc
