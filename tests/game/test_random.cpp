// The generator against a plain re-statement of its arithmetic, and GetRand's
// ranges over the real generator.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/random_draw.h"
#include "game/random.h"
#include "support/test_machine.h"

namespace {

// The generator written out again, independently: 64-bit arithmetic, an
// explicit modulus, 1-based arrays.
struct ReferenceGenerator {
  std::vector<int64_t> t = std::vector<int64_t>(98, 0);
  int a = 55, b = 24;
  int64_t last = 77;

  explicit ReferenceGenerator(const std::string& seed) {
    std::string text = "ZORBELLA-RANDOM" + seed + std::string(83, ' ');
    for (int i = 1; i <= 97; ++i) t[i] = int64_t{static_cast<unsigned char>(text[i - 1])} * 8171717 + i * 997;
    int x = 97, y = 12;
    for (int n = 0; n < 997; ++n) {
      t[x] = ((t[x] - t[y]) % 1000000000 + 1000000000) % 1000000000;
      x = x == 1 ? 97 : x - 1;
      y = y == 1 ? 97 : y - 1;
    }
  }

  int64_t Next() {
    int64_t v = ((t[a] - t[b]) % 1000000000 + 1000000000) % 1000000000;
    t[a] = v;
    a = a == 1 ? 55 : a - 1;
    b = b == 1 ? 55 : b - 1;
    int k = 56 + static_cast<int>(last % 42);
    last = t[k];
    t[k] = v;
    return last;
  }
};

class RandomTest : public ::testing::Test {
 protected:
  RandomTest() { ResetRandomState(); GetRandSource = nullptr; }
  ~RandomTest() override { ResetRandomState(); }
};

TEST_F(RandomTest, FollowsTheReferenceSequence) {
  for (std::string seed : {"", "12-22-202610:00:00 36000", "01-01-198000:00:00 .5", "zzzzzzzzzzzzzzzzzzzz"}) {
    SeedRandom(seed);
    ReferenceGenerator reference(seed);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(NextRandom(), reference.Next()) << "seed '" << seed << "' draw " << i;
  }
}

TEST_F(RandomTest, SeedingKeepsEveryEntryInRange) {
  SeedRandom("12-31-209923:59:59 86399.99");
  for (int16_t i = 1; i <= 97; ++i) {
    EXPECT_GE(RandomEntry(i), 0);
    EXPECT_LE(RandomEntry(i), 999999999);
  }
}

TEST_F(RandomTest, FirstDrawIsWhatSeedingLeftInEntry91) {
  SeedRandom("06-15-202612:34:56 45296.25");
  int32_t waiting = RandomEntry(91);
  int32_t fresh = RandomEntry(55) - RandomEntry(24);
  if (fresh < 0) fresh += 1000000000;
  EXPECT_EQ(NextRandom(), waiting);
  EXPECT_EQ(RandomEntry(91), fresh);
  EXPECT_EQ(RandomEntry(55), fresh);
}

TEST_F(RandomTest, SameSeedSameSequenceAndOnlyTheSeedMatters) {
  SeedRandom("same");
  std::vector<int32_t> first;
  for (int i = 0; i < 100; ++i) first.push_back(NextRandom());
  SeedRandom("same");
  for (int i = 0; i < 100; ++i) EXPECT_EQ(NextRandom(), first[i]);
  SeedRandom("samf");
  std::vector<int32_t> other;
  for (int i = 0; i < 100; ++i) other.push_back(NextRandom());
  EXPECT_NE(other, first);
}

TEST_F(RandomTest, GetRandStaysInsideItsRanges) {
  SeedRandom("02-29-202401:02:03 3723.4");
  struct Range { int16_t lo, hi; };
  for (Range r : {Range{1, 6}, Range{1, 10}, Range{21, 25}, Range{24, 30}, Range{3, 4}}) {
    std::vector<int> seen(r.hi + 1, 0);
    for (int i = 0; i < 5000; ++i) {
      int16_t v = GetRand(r.lo, r.hi);
      ASSERT_GE(v, r.lo);
      ASSERT_LE(v, r.hi);
      ++seen[v];
    }
    for (int v = r.lo; v <= r.hi; ++v) EXPECT_GT(seen[v], 0) << "never drew " << v << " in " << r.lo << "-" << r.hi;
  }
}

TEST_F(RandomTest, GetRandFoldsTheDrawIntoTheRange) {
  SeedRandom("fold");
  ReferenceGenerator reference("fold");
  for (int i = 0; i < 50; ++i) EXPECT_EQ(GetRand(3, 5), 3 + reference.Next() % 3);
}

TEST_F(RandomTest, StartupSeedIsDateTimeAndSecondsSinceMidnight) {
  pc::TestMachine machine(false);
  machine.SetClock(2026, 3, 7, 9, 5, 4);
  SeedRandomAtStartup();
  ReferenceGenerator reference("03-07-202609:05:04 32704");
  for (int i = 0; i < 20; ++i) EXPECT_EQ(NextRandom(), reference.Next());

  machine.SetClock(2026, 3, 7, 9, 5, 5);
  SeedRandomAtStartup();
  ReferenceGenerator later("03-07-202609:05:05 32705");
  EXPECT_EQ(NextRandom(), later.Next());
}

}  // namespace
