// GETRAND: a draw from the generator folded into a range.
#include "game/random_draw.h"

#include "game/random.h"

RandSource GetRandSource = nullptr;

int16_t GetRand(int16_t lo, int16_t hi) {
  if (GetRandSource != nullptr) return GetRandSource(lo, hi);
  int32_t span = static_cast<int32_t>(hi) - lo + 1;
  return static_cast<int16_t>(lo + NextRandom() % span);
}
