// BIOS keyboard services over the machine's keyboard buffer.
#include "pc/services/keyboard.h"

#include "pc/services/service_machine.h"

namespace pc {
namespace {

// Scan codes of the unshifted and shifted characters of a US keyboard, by ASCII code.
constexpr uint8_t kPrintableScan[128] = {
    // 0x00-0x1F: control characters, handled apart
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    //  sp    !     "     #     $     %     &     '     (     )     *     +     ,     -     .     /
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    //  0     1     2     3     4     5     6     7     8     9     :     ;     <     =     >     ?
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    //  @     A     B     C     D     E     F     G     H     I     J     K     L     M     N     O
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    //  P     Q     R     S     T     U     V     W     X     Y     Z     [     \     ]     ^     _
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    //  `     a     b     c     d     e     f     g     h     i     j     k     l     m     n     o
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    //  p     q     r     s     t     u     v     w     x     y     z     {     |     }     ~    DEL
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29, 0x0E,
};

uint16_t Key(uint8_t scan, uint8_t ascii) { return static_cast<uint16_t>(scan << 8 | ascii); }

}  // namespace

uint16_t KeyForAscii(uint8_t ascii) {
  switch (ascii) {
    case 0:
      return Key(0x03, 0);  // Ctrl-2, as the terminal gives Ctrl-space; 0x0000 would read as no key
    case 8:
      return Key(kScanBackspace, 8);
    case 9:
      return Key(0x0F, 9);
    case 10:
      return Key(kScanEnter, 10);  // Ctrl-Enter
    case 13:
      return Key(kScanEnter, 13);
    case 27:
      return Key(kScanEsc, 27);
    default:
      break;
  }
  if (ascii >= 1 && ascii <= 26) return Key(kPrintableScan['a' + ascii - 1], ascii);  // Ctrl-letter
  if (ascii < 128 && kPrintableScan[ascii] != 0) return Key(kPrintableScan[ascii], ascii);
  return Key(0, ascii);  // typed on the numeric pad with Alt held
}

uint16_t BiosKeyPeek() {
  ServiceMachine& m = ServiceMachine::Current();
  m.Enter(true);
  return m.keys.Front();
}

uint16_t BiosKeyRead() {
  ServiceMachine& m = ServiceMachine::Current();
  m.Enter(false);
  while (m.keys.Empty()) m.Enter(true);
  m.NoteActivity();
  m.MarkDevicesChanged();  // the buffer has room for the next key
  return m.keys.Pop();
}

bool BiosLocalConsolePresent() {
  ServiceMachine& m = ServiceMachine::Current();
  m.Enter(true);
  return m.LocalConsolePresent();
}

}  // namespace pc
