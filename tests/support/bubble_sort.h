// The plain bubble sort with a shrinking limit that the standings' order is
// measured against: whole entries are swapped while the key of an entry is below
// the key of the next, so equal keys keep their order.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "game/player_records.h"
#include "records/scorefile.h"

template <typename Key>
void BubbleSort(std::vector<PlayerRecord>& table, Key key) {
  size_t limit = table.size();
  while (limit != 0) {
    size_t lastSwap = 0;
    for (size_t j = 1; j < limit; ++j) {
      if (key(table[j - 1]) < key(table[j])) {
        std::swap(table[j - 1], table[j]);
        lastSwap = j;
      }
    }
    limit = lastSwap;
  }
}
