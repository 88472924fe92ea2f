// BIOS keyboard services: keys as scan code x 256 + ASCII code.
#pragma once

#include <cstdint>

namespace pc {

// Scan codes of the keys the door cares about.
enum ScanCode : uint8_t {
  kScanEsc = 0x01,
  kScanBackspace = 0x0E,
  kScanEnter = 0x1C,
  kScanF1 = 0x3B,
  kScanF5 = 0x3F,
  kScanF8 = 0x42,
  kScanF10 = 0x44,
  kScanHome = 0x47,
  kScanUp = 0x48,
  kScanPgUp = 0x49,
  kScanLeft = 0x4B,
  kScanRight = 0x4D,
  kScanEnd = 0x4F,
  kScanDown = 0x50,
  kScanPgDn = 0x51,
  kScanInsert = 0x52,
  kScanDelete = 0x53,
  kScanCtrlF10 = 0x67,
};

// The key a PC keyboard gives for a character (scan x 256 + ASCII): Ctrl-2 for NUL,
// Enter for CR, Backspace for 8, Esc for 27, the letter's key for Ctrl-A to Ctrl-Z;
// a byte with no key of its own comes with scan code 0, as typed with Alt on the
// numeric pad.
uint16_t KeyForAscii(uint8_t ascii);

// INT 16h, function 1: 0 when no key waits, else scan x 256 + ASCII; the key stays.
uint16_t BiosKeyPeek();

// INT 16h, function 0: waits for a key and takes it (scan x 256 + ASCII).
uint16_t BiosKeyRead();

// Whether a sysop's keyboard and screen are attached to the PC: false when it runs
// without a terminal and no sysop is attached to its served console, or once that
// terminal has gone away.
bool BiosLocalConsolePresent();

}  // namespace pc
