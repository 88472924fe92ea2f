// The door fixture for the record tests: a local caller JOHN DOE with ANSI, the
// start-up PlayerTable, and helpers that build score-file bytes by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "door/session.h"
#include "game/player_records.h"
#include "records/scorefile.h"
#include "support/door_fixture.h"

// The 33 bytes of one record, laid out by hand: the name blank-filled to 25
// characters, then won, lost, tied and hiScore as little-endian 16-bit numbers.
inline std::string RecordBytes(const std::string& name, int16_t won, int16_t lost, int16_t tied,
                               int16_t hiScore) {
  std::string bytes = name;
  bytes.resize(25, ' ');
  for (int16_t value : {won, lost, tied, hiScore}) {
    bytes.push_back(static_cast<char>(static_cast<uint16_t>(value) & 0xFF));
    bytes.push_back(static_cast<char>(static_cast<uint16_t>(value) >> 8));
  }
  return bytes;
}

class RecordsTest : public DoorFixture {
 protected:
  RecordsTest() {
    StartLocal();
    DoorSession.FullName = "JOHN DOE";
    CreatePlayerTable();
  }

  void WriteScoreFile(const std::string& bytes) { machine.WriteFile("ZORSCORE.DAT", bytes); }
  std::string ScoreFile() const { return machine.ReadFile("ZORSCORE.DAT"); }

  // The names of PlayerTable's entries 1 to recordCount, in table order.
  static std::vector<std::string> TableNames() {
    std::vector<std::string> names;
    for (int i = 0; i < recordCount; ++i) {
      std::string name = PlayerTable[i].name;
      while (!name.empty() && name.back() == ' ') name.pop_back();
      names.push_back(name);
    }
    return names;
  }
};
