// The UART driver at register level, against the test machine's UART on COM1.
#include <gtest/gtest.h>

#include "door/console/output.h"
#include "door/serial/serial.h"
#include "door/session.h"
#include "pc/hardware/ports.h"
#include "pc/hardware/vectors.h"
#include "support/door_fixture.h"

namespace {

constexpr uint16_t kCom1 = 0x3F8;

class SerialTest : public DoorFixture {
 protected:
  // The divisor latch as the UART holds it.
  int Divisor() {
    uint8_t line = pc::inp(kCom1 + 3);
    pc::outp(kCom1 + 3, line | 0x80);
    int divisor = pc::inp(kCom1) | (pc::inp(kCom1 + 1) << 8);
    pc::outp(kCom1 + 3, line);
    return divisor;
  }
};

TEST_F(SerialTest, OpenProgramsTheUartAndUnmasksIrq4) {
  pc::InterruptHandler before = pc::DosGetVector(0x0C);
  ASSERT_EQ(ComOpen(0, 2400, 0, 0), 0);
  EXPECT_EQ(pc::DosGetVector(0x0C), &ComReceiveIsr);
  EXPECT_EQ(pc::inp(kCom1 + 4) & 0x0B, 0x0B);
  EXPECT_EQ(pc::inp(kCom1 + 1), 0x01);
  EXPECT_EQ(pc::inp(0x21) & 0x10, 0);
  ComClose();
  EXPECT_EQ(pc::DosGetVector(0x0C), before);
  EXPECT_EQ(pc::inp(kCom1 + 1), 0);
  EXPECT_EQ(pc::inp(0x21) & 0x10, 0x10);
  EXPECT_EQ(pc::inp(kCom1 + 4) & 0x03, 0x03);  // the call stays up
}

TEST_F(SerialTest, PortsWithoutAUartOrIrqDoNotOpen) {
  pc::InterruptHandler before = pc::DosGetVector(0x0B);
  EXPECT_EQ(ComOpen(1, 2400, 0, 0), 1);  // nothing at 0x2F8
  EXPECT_EQ(pc::DosGetVector(0x0B), before);
  EXPECT_EQ(ComOpen(2, 2400, 0, 0x3E8), 1);
  EXPECT_EQ(ComOpen(3, 2400, 8, 0x2E8), 1);
  EXPECT_EQ(ComOpen(4, 2400, 4, 0x3F8), 1);
  EXPECT_EQ(ComOpen(-1, 2400, 4, 0x3F8), 1);
}

TEST_F(SerialTest, Com3AtTheCom1AddressUsesTheGivenIrq) {
  ASSERT_EQ(ComOpen(2, 2400, 4, kCom1), 0);
  EXPECT_EQ(pc::DosGetVector(0x0C), &ComReceiveIsr);
  EXPECT_EQ(pc::inp(0x21) & 0x10, 0);
  ComClose();
}

struct LineCase {
  int32_t baud;
  int16_t parity;
  int16_t bits;
  int16_t result;
  int divisor;
  int line;
};

class SetLine : public SerialTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(SetLine, WritesDivisorAndLineValue) {
  const LineCase& c = GetParam();
  ASSERT_EQ(ComOpen(0, c.baud, 0, 0), 0);
  pc::outp(kCom1 + 3, 0x07);
  EXPECT_EQ(ComSetLine(c.parity, c.bits), c.result);
  if (c.result == 0) {
    EXPECT_EQ(pc::inp(kCom1 + 3), c.line);
    EXPECT_EQ(Divisor(), c.divisor);
  } else {
    EXPECT_EQ(pc::inp(kCom1 + 3), 0x07);  // untouched
  }
  ComClose();
}

INSTANTIATE_TEST_SUITE_P(Cases, SetLine,
                         ::testing::Values(LineCase{2400, 0, 8, 0, 48, 0x03},
                                           LineCase{2400, 1, 7, 0, 48, 0x1A},
                                           LineCase{38400, 0, 8, 0, 3, 0x03},
                                           LineCase{300, 0, 8, 0, 384, 0x03},
                                           LineCase{19200, 0, 5, 0, 6, 0x00},
                                           LineCase{600, 0, 8, 0, 96, 0x03},
                                           LineCase{57600, 0, 8, 0, 2, 0x03},
                                           LineCase{2400, 2, 8, 2, 0, 0},
                                           LineCase{2400, 0, 9, 2, 0, 0},
                                           LineCase{2400, 0, 4, 2, 0, 0}));

TEST_F(SerialTest, ClosedPortSendsNothingAndReceivesNothing) {
  EXPECT_EQ(ComGetChar(), -1);
  EXPECT_EQ(ComRxEmpty(), 1);
  ComPutString("lost");
  ComPutChar('x');
  ComClose();
  EXPECT_EQ(machine.CallerReceived(), "");
}

TEST_F(SerialTest, BytesArriveInOrderThroughTheInterrupt) {
  StartRemote();
  machine.CallerTypes("hello");
  std::string got;
  EXPECT_FALSE(RunDoor([&] {
    for (int i = 0; i < 1000 && got.size() < 5; ++i) {
      int16_t byte = ComGetChar();
      if (byte >= 0) got += static_cast<char>(byte);
    }
  }));
  EXPECT_EQ(got, "hello");
  EXPECT_EQ(ComGetChar(), -1);
}

// A caller who types while the door sets the line's speed: with the divisor open
// offset 0 reads the divisor, so a receive interrupt then would never empty the
// FIFO. Setting the speed ends, and what the caller types next arrives.
TEST_F(SerialTest, BytesArrivingWhileTheSpeedIsSetDoNotStopTheDoor) {
  machine.CallerTypes(std::string(2000, 'e'));  // still coming in when the speed is set
  machine.CallerTypes("late", 1);
  std::string got;
  EXPECT_FALSE(RunDoor([&] {
    ASSERT_EQ(ComOpen(0, 2400, 0, 0), 0);
    for (int i = 0; i < 20; ++i) pc::inp(0x3FD);  // the FIFO fills
    ASSERT_EQ(ComSetLine(0, 8), 0);
    for (int i = 0; i < 100000 && got.find("late") == std::string::npos; ++i) {
      int16_t byte = ComGetChar();
      if (byte >= 0) got += static_cast<char>(byte);
    }
  }));
  EXPECT_GE(got.size(), 4u + 16);
  EXPECT_EQ(got.substr(got.size() - 4), "late") << got;
}

TEST_F(SerialTest, OverflowKeepsTheNewest1199Bytes) {
  StartRemote();
  std::string sent;
  for (int i = 0; i < 1300; ++i) sent += static_cast<char>('A' + i % 26);
  machine.CallerTypes(sent);
  EXPECT_FALSE(RunDoor([] {
    for (int i = 0; i < 50000; ++i) pc::inp(0x3FD);  // let it all arrive at the line rate
  }));
  std::string got;
  EXPECT_EQ(ComPeekChar(), static_cast<uint8_t>(sent[101]));
  for (int byte = ComGetChar(); byte >= 0; byte = ComGetChar()) got += static_cast<char>(byte);
  EXPECT_EQ(got, sent.substr(101));
}

TEST_F(SerialTest, FlushDiscardsWhatArrived) {
  StartRemote();
  machine.CallerTypes("junk");
  EXPECT_FALSE(RunDoor([] {
    for (int i = 0; i < 100; ++i) pc::inp(0x3FD);
    ComFlush();
  }));
  EXPECT_EQ(ComRxEmpty(), 1);
  EXPECT_EQ(ComGetChar(), -1);
}

TEST_F(SerialTest, CarrierDropIsNoticedOnlyWhenSendingOrTaking) {
  StartRemote();
  machine.SetCarrier(false);
  EXPECT_FALSE(RunDoor([] {
    for (int i = 0; i < 100; ++i) ComRxEmpty();
    pc::inp(0x3FE);
  }));
  EXPECT_TRUE(RunDoor([] { ComGetChar(); }));
  EXPECT_NE(RowWith("Lost Carrier!"), 0);
  EXPECT_EQ(DoorSession.LocalMode, 1);
  EXPECT_EQ(pc::inp(0x21) & 0x10, 0x10);
  EXPECT_EQ(machine.CallerReceived(), "");
}

TEST_F(SerialTest, ClearToSendHeldLowForAMinuteIsALostLine) {
  StartRemote();
  machine.SetClearToSend(false);
  EXPECT_TRUE(RunDoor([] { DoorPrint("stuck"); }));
  EXPECT_NE(RowWith("Lost Carrier!"), 0);
  EXPECT_GE(machine.Elapsed(), 60);
  EXPECT_LT(machine.Elapsed(), 63);
  EXPECT_EQ(machine.CallerReceived(), "");
}

TEST_F(SerialTest, ShortClearToSendPauseOnlyDelaysTheSend) {
  StartRemote();
  machine.SetClearToSend(false);
  machine.SetClearToSend(true, 5);
  EXPECT_FALSE(RunDoor([] { DoorPrint("late"); }));
  EXPECT_EQ(machine.CallerReceived(), "late");
  EXPECT_GE(machine.Elapsed(), 5);
}


}  // namespace
