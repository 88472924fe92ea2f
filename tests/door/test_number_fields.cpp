// Numbers in drop-file fields: rounded to the nearest whole number, halves away
// from zero, and held within the field's range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "door/drop_fields.h"
#include "text/basic_val.h"

namespace {

// Reads numbers from text as 16-bit and 32-bit values, and compares text::RoundHalfAway with
// std::round. The same text may be held in one width and pass in the other: "1E9" becomes 32767 in
// 16 bits but stays 1000000000 in 32. Empty or non-numeric text gives 0.
TEST(NumberFields, RoundToTheNearestAndHoldWithinTheirRange) {
  struct Case {
    const char* text;
    int16_t int16;
    int32_t int32;
  };
  const Case cases[] = {
      {"2.5", 3, 3},           {"-2.5", -3, -3},         {"2.49", 2, 2},
      {"0.5", 1, 1},           {"-0.4", 0, 0},           {"  7", 7, 7},
      {"1E9", 32767, 1000000000}, {"-40000", -32768, -40000}, {"9E99", 32767, 2147483647},
      {"-9E99", -32768, -2147483648}, {"", 0, 0},        {"N", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Int16Value(c.text), c.int16) << c.text;
    EXPECT_EQ(Int32Value(c.text), c.int32) << c.text;
  }
}

TEST(NumberFields, RoundingGivesWhatTheMathsLibraryGives) {
  // 0.49999999999999994 is the largest double below 0.5; adding 0.5 and taking the floor would
  // give 1, not 0.
  const double values[] = {0.0,  0.49999999999999994, 0.5,  1.5,       2.5,      -0.5,  -1.5,
                           1e15 + 0.5, 4503599627370495.5, 4503599627370497.0, -7.25, 1e300,
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (double value : values) EXPECT_EQ(text::RoundHalfAway(value), std::round(value)) << value;
  // NaN is unequal even to itself, so EXPECT_EQ in the loop could not check it.
  EXPECT_TRUE(std::isnan(text::RoundHalfAway(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
