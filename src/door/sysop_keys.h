// The sysop's keys at his own keyboard: each key, what it does, and its help on
// the status line's keys view. A new sysop key is one entry of the table.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// A key's help on the keys view: its row (0 or 1) and column (0 to 2) there, and
// its label and text, shown as "label = text" with the "=" of each column under
// the one above. A key without a label has no help of its own.
struct SysopKeyHelp {
  int row = 0;
  int column = 0;
  std::string_view label;
  std::string_view text;
};

struct SysopKey {
  int16_t key;  // the key code LocalKeyRead gives
  // What the key does; it returns the key code the door's key reader reports
  // (0 for none). Without an action the key is an ordinary key.
  int16_t (*action)();
  SysopKeyHelp help;
};

std::span<const SysopKey> SysopKeys();

// The entry of a key, or nullptr when it is no sysop key.
const SysopKey* FindSysopKey(int16_t key);

// The two rows of the keys view, made from the table.
std::array<std::string, 2> SysopKeysView();
