// The door's UART driver: interrupt-driven reception into a ring buffer,
// polled sending with CTS flow control, and the carrier watch.
#pragma once

#include <cstdint>
#include <string_view>

int16_t ComOpen(int16_t index, int32_t baud, int16_t irq, int16_t base);
int16_t ComSetLine(int16_t parity, int16_t bits);
void ComClose();
void ComPutChar(int16_t byte);
void ComPutString(std::string_view text);
int16_t ComGetChar();
int16_t ComRxEmpty();
void ComFlush();
void ComCheckCarrier();
// True while the open port's carrier is up; the call goes on either way.
bool ComCarrierUp();
// ComCheckCarrier while the port is open; nothing once it is closed.
void ComWatchCarrier();
void ComReceiveIsr();

// The oldest byte waiting in the receive buffer without taking it; -1 when empty.
int16_t ComPeekChar();
