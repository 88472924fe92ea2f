// The 8259 model: masking, fixed priority, in-service blocking and EOI.
#include <gtest/gtest.h>

#include "pc/hardware/pic.h"

namespace pc {
namespace {

TEST(Pic, EverythingIsMaskedAtPowerOn) {
  Pic pic;
  EXPECT_EQ(pic.Read(0x21), 0xFF);
  pic.SetRequest(4, true);
  EXPECT_EQ(pic.Pending(), -1);
}

TEST(Pic, UnmaskingTheIrqLikeTheDoorLetsItThrough) {
  Pic pic;
  pic.SetRequest(4, true);
  pic.Write(0x21, pic.Read(0x21) & 0xEF);
  EXPECT_EQ(pic.Read(0x21), 0xEF);
  EXPECT_EQ(pic.Pending(), 4);
  pic.Write(0x21, pic.Read(0x21) | 0x10);
  EXPECT_EQ(pic.Pending(), -1);
}

TEST(Pic, LowerNumberWinsAndInServiceBlocksEqualAndLower) {
  Pic pic;
  pic.Write(0x21, 0x00);
  pic.SetRequest(4, true);
  pic.SetRequest(3, true);
  EXPECT_EQ(pic.Pending(), 3);
  pic.Acknowledge(3);
  EXPECT_EQ(pic.Pending(), -1) << "IRQ 4 waits while IRQ 3 is in service";
  pic.SetRequest(1, true);
  EXPECT_EQ(pic.Pending(), 1) << "a higher priority still gets through";
  pic.Acknowledge(1);
  pic.SetRequest(1, false);
  pic.Write(0x20, 0x20);  // ends IRQ 1, the highest in service
  EXPECT_EQ(pic.Pending(), -1) << "IRQ 3 is still in service";
  pic.SetRequest(3, false);
  pic.Write(0x20, 0x20);  // ends IRQ 3
  EXPECT_EQ(pic.Pending(), 4);
}

TEST(Pic, RequestStaysWhileTheLevelIsHigh) {
  Pic pic;
  pic.Write(0x21, 0xEF);
  pic.SetRequest(4, true);
  pic.Acknowledge(4);
  EXPECT_EQ(pic.Pending(), -1);
  pic.Write(0x20, 0x20);
  EXPECT_EQ(pic.Pending(), 4) << "still requested after EOI: served again";
  pic.SetRequest(4, false);
  EXPECT_EQ(pic.Pending(), -1);
}

TEST(Pic, CommandPortReadsRequestOrInServicePerOcw3) {
  Pic pic;
  pic.SetRequest(3, true);
  pic.Acknowledge(4);
  EXPECT_EQ(pic.Read(0x20), 0x08);
  pic.Write(0x20, 0x0B);
  EXPECT_EQ(pic.Read(0x20), 0x10);
  pic.Write(0x20, 0x0A);
  EXPECT_EQ(pic.Read(0x20), 0x08);
}

TEST(Pic, SpecificEoiEndsTheNamedIrq) {
  Pic pic;
  pic.Write(0x21, 0x00);
  pic.Acknowledge(3);
  pic.Acknowledge(4);
  pic.Write(0x20, 0x64);
  pic.Write(0x20, 0x0B);
  EXPECT_EQ(pic.Read(0x20), 0x08);
}

}  // namespace
}  // namespace pc
