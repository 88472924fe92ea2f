// The clock services on the test machine's virtual clock.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "pc/services/clock.h"
#include "pc/services/keyboard.h"
#include "support/test_machine.h"

namespace {

int64_t Seconds(const pc::DosDateTime& t) { return (t.day * 24 + t.hour) * 3600 + t.minute * 60 + t.second; }

// A wait as the door writes it: read the whole-second clock until n have passed.
void WaitOnTheClock(int n) {
  int64_t start = Seconds(pc::DosUtcNow());
  while (Seconds(pc::DosUtcNow()) - start < n) {
  }
}

TEST(VirtualClock, StartsAtTheAgreedMoment) {
  pc::TestMachine machine;
  pc::DosDateTime t = pc::DosLocalNow();
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 22);
  EXPECT_EQ(t.hour, 10);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  pc::DosDateTime u = pc::DosUtcNow();
  EXPECT_EQ(u.hour, 10);
  EXPECT_DOUBLE_EQ(pc::DosTimer(), 36000.0);
}

TEST(VirtualClock, AWaitingLoopRunsInVirtualTime) {
  pc::TestMachine machine;
  WaitOnTheClock(5);
  EXPECT_GE(machine.Elapsed(), 5.0);
  EXPECT_LT(machine.Elapsed(), 5.5);
  WaitOnTheClock(240);
  EXPECT_GE(machine.Elapsed(), 245.0);
  EXPECT_LT(machine.Elapsed(), 246.0);
}

TEST(VirtualClock, SetClockAndZone) {
  pc::TestMachine machine;
  machine.SetZoneOffset(3600);
  machine.SetClock(2027, 3, 1, 23, 59, 58);
  pc::DosDateTime local = pc::DosLocalNow();
  pc::DosDateTime utc = pc::DosUtcNow();
  EXPECT_EQ(local.year, 2027);
  EXPECT_EQ(local.month, 3);
  EXPECT_EQ(local.day, 1);
  EXPECT_EQ(local.hour, 23);
  EXPECT_EQ(utc.hour, 22);
  WaitOnTheClock(3);
  local = pc::DosLocalNow();
  EXPECT_EQ(local.month, 3);
  EXPECT_EQ(local.day, 2);
  EXPECT_EQ(local.hour, 0);
  EXPECT_EQ(local.second, 1);
}

TEST(VirtualClock, AKeyScriptedLaterArrivesAtItsTime) {
  pc::TestMachine machine;
  machine.TypeKeys("x", 30);
  EXPECT_EQ(machine.KeysWaiting(), 1);
  uint16_t key = 0;
  EXPECT_FALSE(machine.RunUntilEnd([&] { key = pc::BiosKeyRead(); }));
  EXPECT_EQ(key, 0x2D78);
  EXPECT_DOUBLE_EQ(machine.Elapsed(), 30.0);
  EXPECT_EQ(machine.KeysWaiting(), 0);
}

TEST(VirtualClock, AProgramWaitingForeverFailsTheTest) {
  testing::internal::CaptureStderr();
  bool failed = false;
  {
    pc::TestMachine machine;
    ::testing::TestPartResultArray results;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      EXPECT_TRUE(machine.RunUntilEnd([] { pc::BiosKeyRead(); }));
    }
    failed = results.size() == 1 && results.GetTestPartResult(0).failed();
    EXPECT_EQ(machine.ExitStatus(), pc::TestMachine::kStuckStatus);
    EXPECT_GE(machine.Elapsed(), 48.0 * 3600);
  }
  std::string why = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(failed);
  EXPECT_NE(why.find("48 hours"), std::string::npos);
}

}  // namespace
