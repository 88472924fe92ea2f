// Key decoding for the sysop's terminal.
#define NCURSES_WIDECHAR 1
#include "pc/host/host_keys.h"

#include <curses.h>

#include "pc/shapers/cp437.h"

namespace pc {
namespace {

constexpr uint16_t Key(uint8_t scan, uint8_t ascii) { return static_cast<uint16_t>(scan << 8 | ascii); }

// Scan codes of the printable ASCII characters, 0x20 to 0x7E, on a US keyboard.
constexpr uint8_t kPrintableScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

// Control characters as the PC gives them: Ctrl with a letter carries the
// letter's scan code; Backspace, Tab, Enter and Esc have their own keys.
bool DecodeControl(int code, uint16_t& pcKey) {
  switch (code) {
    case 0:
      pcKey = Key(0x03, 0);  // Ctrl-2 / Ctrl-space
      return true;
    case 8:
      pcKey = Key(0x0E, 8);
      return true;
    case 9:
      pcKey = Key(0x0F, 9);
      return true;
    case 13:
      pcKey = Key(0x1C, 13);
      return true;
    case 27:
      pcKey = Key(0x01, 27);
      return true;
    case 28:
      pcKey = Key(0x2B, 28);  // Ctrl-backslash
      return true;
    case 29:
      pcKey = Key(0x1B, 29);  // Ctrl-]
      return true;
    case 30:
      pcKey = Key(0x07, 30);  // Ctrl-6
      return true;
    case 31:
      pcKey = Key(0x0C, 31);  // Ctrl-minus
      return true;
  }
  if (code < 1 || code > 26) return false;
  pcKey = Key(kPrintableScan['A' + code - 1 - 0x20], static_cast<uint8_t>(code));
  return true;
}

// Function keys: xterm numbers F1-F10 as 1-10, with Shift 13-22, with Ctrl
// 25-34 and with Alt 49-58.
bool DecodeFunctionKey(int n, uint16_t& pcKey) {
  struct Bank {
    int first;
    uint8_t scan;
  };
  static constexpr Bank kBanks[] = {{1, 0x3B}, {13, 0x54}, {25, 0x5E}, {49, 0x68}};
  for (const Bank& bank : kBanks) {
    if (n >= bank.first && n < bank.first + 10) {
      pcKey = Key(static_cast<uint8_t>(bank.scan + n - bank.first), 0);
      return true;
    }
  }
  return false;
}

bool DecodeKeyCode(int code, uint16_t& pcKey) {
  if (code >= KEY_F0 && code <= KEY_F(63)) return DecodeFunctionKey(code - KEY_F0, pcKey);
  struct Entry {
    int code;
    uint16_t pcKey;
  };
  static const Entry kKeys[] = {
      {KEY_BACKSPACE, Key(0x0E, 8)}, {KEY_ENTER, Key(0x1C, 13)}, {KEY_BTAB, Key(0x0F, 0)},
      {KEY_HOME, Key(0x47, 0)},      {KEY_END, Key(0x4F, 0)},    {KEY_PPAGE, Key(0x49, 0)},
      {KEY_NPAGE, Key(0x51, 0)},     {KEY_UP, Key(0x48, 0)},     {KEY_DOWN, Key(0x50, 0)},
      {KEY_LEFT, Key(0x4B, 0)},      {KEY_RIGHT, Key(0x4D, 0)},  {KEY_IC, Key(0x52, 0)},
      {KEY_DC, Key(0x53, 0)},
      // the keypad's corners and centre, and the VT220 names of Home and End
      {KEY_A1, Key(0x47, 0)},        {KEY_A3, Key(0x49, 0)},     {KEY_B2, Key(0x4C, 0)},
      {KEY_C1, Key(0x4F, 0)},        {KEY_C3, Key(0x51, 0)},     {KEY_FIND, Key(0x47, 0)},
      {KEY_SELECT, Key(0x4F, 0)},
  };
  for (const Entry& entry : kKeys) {
    if (entry.code == code) {
      pcKey = entry.pcKey;
      return true;
    }
  }
  return false;
}

}  // namespace

bool DecodeCursesKey(int code, bool isKeyCode, uint16_t& pcKey) {
  if (isKeyCode) return DecodeKeyCode(code, pcKey);
  if (code < 0x20) return DecodeControl(code, pcKey);
  if (code < 0x7F) {
    pcKey = Key(kPrintableScan[code - 0x20], static_cast<uint8_t>(code));
    return true;
  }
  if (code == 0x7F) {  // what most terminals send for Backspace
    pcKey = Key(0x0E, 8);
    return true;
  }
  uint8_t byte = UnicodeToCp437(static_cast<char32_t>(code));
  if (byte < 0x80) return false;  // no CP437 glyph (or one only reachable as a control code)
  pcKey = Key(0, byte);
  return true;
}

std::vector<KeySequence> ExtraKeySequences() {
  std::vector<KeySequence> keys = {
      // cursor keys, normal and application mode
      {"\033[A", KEY_UP}, {"\033[B", KEY_DOWN}, {"\033[C", KEY_RIGHT}, {"\033[D", KEY_LEFT},
      {"\033OA", KEY_UP}, {"\033OB", KEY_DOWN}, {"\033OC", KEY_RIGHT}, {"\033OD", KEY_LEFT},
      // the editing block in its xterm, VT220, Linux console and rxvt forms
      {"\033[H", KEY_HOME}, {"\033OH", KEY_HOME}, {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME},
      {"\033[F", KEY_END}, {"\033OF", KEY_END}, {"\033[4~", KEY_END}, {"\033[8~", KEY_END},
      {"\033[2~", KEY_IC}, {"\033[3~", KEY_DC}, {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
      // F1-F4 in their VT100, old xterm and Linux console forms
      {"\033OP", KEY_F(1)}, {"\033OQ", KEY_F(2)}, {"\033OR", KEY_F(3)}, {"\033OS", KEY_F(4)},
      {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)}, {"\033[14~", KEY_F(4)},
      {"\033[[A", KEY_F(1)}, {"\033[[B", KEY_F(2)}, {"\033[[C", KEY_F(3)}, {"\033[[D", KEY_F(4)},
      {"\033[[E", KEY_F(5)},
  };
  // F5-F10 share one form: ESC [ n ~, with ";m~" for a modifier (xterm) or "^"
  // for Ctrl (rxvt).
  static constexpr int kTildeNumber[10] = {0, 0, 0, 0, 15, 17, 18, 19, 20, 21};
  static constexpr char kSs3Final[4] = {'P', 'Q', 'R', 'S'};
  struct Modifier {
    int xtermParameter;
    int keyOffset;
  };
  static constexpr Modifier kModifiers[] = {{2, 12}, {5, 24}, {3, 48}};  // Shift, Ctrl, Alt
  for (int f = 1; f <= 10; ++f) {
    if (f >= 5) keys.push_back({"\033[" + std::to_string(kTildeNumber[f - 1]) + "~", KEY_F(f)});
    for (const Modifier& m : kModifiers) {
      std::string sequence = f <= 4 ? "\033[1;" + std::to_string(m.xtermParameter) + kSs3Final[f - 1]
                                    : "\033[" + std::to_string(kTildeNumber[f - 1]) + ";" +
                                          std::to_string(m.xtermParameter) + "~";
      keys.push_back({sequence, KEY_F(f + m.keyOffset)});
    }
    int rxvtNumber = f <= 4 ? 10 + f : kTildeNumber[f - 1];
    keys.push_back({"\033[" + std::to_string(rxvtNumber) + "^", KEY_F(f + 24)});
  }
  return keys;
}

}  // namespace pc
