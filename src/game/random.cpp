// RANDOM1: a subtractive generator over a 55-entry lagged table, its output
// passed through a 42-entry shuffle table; seeded once per run from a text.
#include "game/random.h"

#include <cstdio>
#include <string>

#include "pc/services/clock.h"

namespace {

constexpr int32_t kModulus = 1000000000;
constexpr int kTableSize = 97;
constexpr int kLaggedSize = 55;
constexpr int kShuffleStart = 56;
constexpr int kShuffleSize = 42;
constexpr int kMixingSteps = 997;

// Heads every seed text; printable, every code below 123.
constexpr char kSeedLabel[] = "ZORBELLA-RANDOM";
static_assert(sizeof(kSeedLabel) - 1 == 15);

// Entries 1 to 97; entry 0 is not used.
int32_t RandomTable[kTableSize + 1];
int16_t RandomIndexA;
int16_t RandomIndexB;
int32_t RandomLast;

// One step down a cycle of indices n, n-1, ..., 1, n, ...
int16_t StepDown(int16_t index, int16_t size) { return index == 1 ? size : static_cast<int16_t>(index - 1); }

int32_t SubtractWrapped(int32_t a, int32_t b) {
  int32_t v = a - b;
  return v < 0 ? v + kModulus : v;
}

// The seconds since midnight as BASIC prints a number: a leading blank, the
// whole seconds and, when there is a fraction, a point and up to two decimals.
std::string PrintedSeconds(double seconds) {
  long hundredths = static_cast<long>(seconds * 100.0 + 0.5);
  long whole = hundredths / 100;
  long fraction = hundredths % 100;
  char text[32];
  if (fraction == 0) {
    std::snprintf(text, sizeof text, " %ld", whole);
  } else if (fraction % 10 == 0) {
    std::snprintf(text, sizeof text, " %ld.%ld", whole, fraction / 10);
  } else {
    std::snprintf(text, sizeof text, " %ld.%02ld", whole, fraction);
  }
  return text;
}

}  // namespace

void SeedRandom(std::string_view seedText) {
  std::string text = kSeedLabel;
  text += seedText;
  text += std::string(83, ' ');
  text.resize(kTableSize);

  for (int i = 1; i <= kTableSize; ++i) {
    int32_t code = static_cast<unsigned char>(text[i - 1]);
    RandomTable[i] = code * 8171717 + i * 997;
  }

  int16_t a = kTableSize;
  int16_t b = 12;
  for (int step = 0; step < kMixingSteps; ++step) {
    RandomTable[a] = SubtractWrapped(RandomTable[a], RandomTable[b]);
    a = StepDown(a, kTableSize);
    b = StepDown(b, kTableSize);
  }

  RandomIndexA = 55;
  RandomIndexB = 24;
  RandomLast = 77;
}

int32_t NextRandom() {
  int32_t v = SubtractWrapped(RandomTable[RandomIndexA], RandomTable[RandomIndexB]);
  RandomTable[RandomIndexA] = v;
  RandomIndexA = StepDown(RandomIndexA, kLaggedSize);
  RandomIndexB = StepDown(RandomIndexB, kLaggedSize);

  int k = kShuffleStart + RandomLast % kShuffleSize;
  RandomLast = RandomTable[k];
  RandomTable[k] = v;
  return RandomLast;
}

void SeedRandomAtStartup() {
  pc::DosDateTime now = pc::DosLocalNow();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d%02d:%02d:%02d", now.month, now.day, now.year,
                now.hour, now.minute, now.second);
  SeedRandom(std::string(stamp) + PrintedSeconds(pc::DosTimer()));
}

int32_t RandomEntry(int16_t index) {
  if (index < 1 || index > kTableSize) return -1;
  return RandomTable[index];
}

void ResetRandomState() {
  for (int32_t& entry : RandomTable) entry = 0;
  RandomIndexA = 55;
  RandomIndexB = 24;
  RandomLast = 77;
}
