// GameFixture: the door fixture with a local ANSI session, a caller name for
// the name bar and scripted draws in place of the generator, so that a test
// chooses every die and every one of High Roller's draws.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "support/door_fixture.h"

class GameFixture : public DoorFixture {
 protected:
  GameFixture();
  ~GameFixture() override;

  // The next two dice, die 1 then die 2.
  void Roll(int die1, int die2);
  // The next draws that are not dice (High Roller's ten-draw and target).
  void Draw(int value);
  // The ranges asked for so far, in order.
  const std::vector<std::pair<int, int>>& DrawsAsked() const;
  bool ScriptUsedUp() const;

  // Keys typed on the local keyboard, each answer followed by Enter; "at" is
  // seconds of virtual time from the start, reached when the door next waits.
  void Answer(const std::string& answers, double at = 0);

  // One turn in the given round; for the caller, false when the caller quit.
  // A turn that runs out of keys or draws fails the test.
  bool PlayTurnOfCaller(int16_t round = 1);
  void PlayTurnOfComputer(int16_t round = 1);

  // The local screen's text at a row and column.
  std::string At(int row, int col, int length) const { return machine.Text(row, col, length); }
  uint8_t AttrAt(int row, int col) const { return machine.Attr(row, col); }
};

// Local screen attributes of the colours the game uses.
constexpr uint8_t kAttrSheetPlain = 0x17;    // "\e[0;37;44m"
constexpr uint8_t kAttrSheetChanged = 0x1A;  // "\e[0;1;32;44m"
constexpr uint8_t kAttrSheetDoubled = 0x1B;  // "\e[0;1;36;44m"
constexpr uint8_t kAttrSheetTotal = 0x1E;    // "\e[0;1;33;44m"
