// The whole-second clock and the time given back after chat or shell.
#include <gtest/gtest.h>

#include "door/time_of_day.h"
#include "door/session.h"
#include "door/time_credit.h"
#include "door/wait_seconds.h"
#include "support/door_fixture.h"

namespace {

TEST(GetTimeFor, CountsSecondsSince1970) {
  EXPECT_EQ(GetTimeFor(1980, 1, 1, 0, 0, 0), 315532800);
  EXPECT_EQ(GetTimeFor(2026, 12, 22, 10, 0, 0), 1797933600);
  EXPECT_EQ(GetTimeFor(2038, 1, 19, 3, 14, 7), 2147483647);
}

TEST(GetTimeFor, DoesNotJumpAtTheTurnOfTheYear) {
  EXPECT_EQ(GetTimeFor(2027, 1, 1, 0, 0, 0) - GetTimeFor(2026, 12, 31, 23, 59, 59), 1);
  EXPECT_EQ(GetTimeFor(1981, 1, 1, 0, 0, 0) - GetTimeFor(1980, 12, 31, 23, 59, 59), 1);
}

TEST(GetTimeFor, CountsTheLeapDay) {
  EXPECT_EQ(GetTimeFor(2028, 3, 1, 12, 0, 0) - GetTimeFor(2028, 2, 28, 12, 0, 0), 2 * 86400);
  EXPECT_EQ(GetTimeFor(2027, 3, 1, 12, 0, 0) - GetTimeFor(2027, 2, 28, 12, 0, 0), 86400);
}

TEST(GetTimeFor, MidnightIsOneSecondAfterTheDaysLastSecond) {
  EXPECT_EQ(GetTimeFor(2026, 6, 1, 0, 0, 0) - GetTimeFor(2026, 5, 31, 23, 59, 59), 1);
}

class ClockTest : public DoorFixture {};

TEST_F(ClockTest, IntervalsStayRightAcrossTheWrapOfTheCount) {
  machine.SetClock(2038, 1, 19, 3, 13, 0);
  int32_t start = GetTime();
  machine.SetClock(2038, 1, 19, 3, 15, 0);
  EXPECT_LT(GetTime(), start);
  EXPECT_EQ(SecondsSince(start), 120);
}

TEST_F(ClockTest, ClockTextIsTheLocalTimeOfDay) {
  machine.SetClock(2026, 12, 22, 9, 5, 30);
  EXPECT_EQ(ClockNow(), "09:05");
}

struct CreditCase {
  int seconds;
  int added;
};

class TimeCreditRounding : public DoorFixture, public ::testing::WithParamInterface<CreditCase> {};

TEST_P(TimeCreditRounding, AddsTheNearestWholeMinute) {
  StartLocal();
  DoorSession.MinutesAdjust = 3;
  int seconds = GetParam().seconds;
  EXPECT_FALSE(RunDoor([seconds] {
    TimeCredit(1);
    WaitSeconds(static_cast<int16_t>(seconds));
    TimeCredit(0);
  }));
  EXPECT_EQ(DoorSession.MinutesAdjust, 3 + GetParam().added);
}

// 100 s is 1.67 minutes, 80 s 1.33, 20 s 0.33; an exact half goes up.
INSTANTIATE_TEST_SUITE_P(Cases, TimeCreditRounding,
                         ::testing::Values(CreditCase{100, 2}, CreditCase{80, 1},
                                           CreditCase{20, 0}, CreditCase{30, 1},
                                           CreditCase{0, 0}));

TEST(RoundMinutes, HalfGoesUpAndTheFieldRangeHolds) {
  EXPECT_EQ(RoundMinutes(0.5), 1);
  EXPECT_EQ(RoundMinutes(0.49), 0);
  EXPECT_EQ(RoundMinutes(-4.5), -4);
  EXPECT_EQ(RoundMinutes(-4.51), -5);
  EXPECT_EQ(RoundMinutes(70000), 32767);
  EXPECT_EQ(RoundMinutes(-70000), -32768);
}

}  // namespace
