// Hardware interrupts: the UART on COM1 through the 8259 to the installed vector.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pc/services/clock.h"
#include "pc/hardware/ports.h"
#include "support/test_machine.h"
#include "pc/hardware/vectors.h"

namespace {

constexpr uint16_t kCom1 = 0x3F8;
constexpr uint16_t kCom2 = 0x2F8;
constexpr int kCom1Vector = 0x0C;

std::string received;
int interrupts = 0;

// A receive handler as a serial driver writes it: empty the UART, then
// end-of-interrupt to the 8259.
void ReceiveHandler() {
  ++interrupts;
  while (pc::inp(kCom1 + 5) & 0x01) received += static_cast<char>(pc::inp(kCom1));
  pc::outp(0x20, 0x20);
}

// Reads the clock until the given seconds of virtual time have passed.
void Idle(pc::TestMachine& machine, double seconds) {
  double until = machine.Elapsed() + seconds;
  while (machine.Elapsed() < until) pc::DosUtcNow();
}

class ComReceive : public ::testing::Test {
 protected:
  ComReceive() {
    received.clear();
    interrupts = 0;
  }

  void OpenCom1() {
    pc::DosSetVector(kCom1Vector, ReceiveHandler);
    pc::outp(kCom1 + 2, 0xC1);  // FIFO on
    pc::outp(kCom1 + 4, 0x0B);  // DTR, RTS, OUT2
    pc::outp(kCom1 + 1, 0x01);  // received-data interrupt
    pc::outp(0x21, pc::inp(0x21) & 0xEF);
  }

  pc::TestMachine machine;
};

TEST_F(ComReceive, ScriptedBytesReachTheHandlerInOrder) {
  OpenCom1();
  machine.CallerTypes("hello");
  machine.CallerTypes(" world", 3);
  pc::DosUtcNow();
  EXPECT_EQ(received, "hello");
  Idle(machine, 4);
  EXPECT_EQ(received, "hello world");
}

TEST_F(ComReceive, MoreThanTheFifoHoldsArrivesWhole) {
  OpenCom1();
  std::string text(100, 'x');
  for (int i = 0; i < 100; ++i) text[i] = static_cast<char>('A' + i % 26);
  machine.CallerTypes(text);
  Idle(machine, 1);
  EXPECT_EQ(received, text);
}

TEST_F(ComReceive, NothingIsDeliveredWhileMaskedOrDisabled) {
  OpenCom1();
  pc::outp(0x21, pc::inp(0x21) | 0x10);
  machine.CallerTypes("a");
  Idle(machine, 1);
  EXPECT_EQ(received, "");
  pc::outp(0x21, pc::inp(0x21) & 0xEF);
  pc::CpuDisableInterrupts();
  Idle(machine, 1);
  EXPECT_EQ(received, "");
  pc::CpuEnableInterrupts();
  pc::DosUtcNow();
  EXPECT_EQ(received, "a");
}

TEST_F(ComReceive, WithoutEndOfInterruptTheNextOneWaits) {
  pc::DosSetVector(kCom1Vector, [] {
    ++interrupts;
    while (pc::inp(kCom1 + 5) & 0x01) received += static_cast<char>(pc::inp(kCom1));
  });
  pc::outp(kCom1 + 4, 0x0B);
  pc::outp(kCom1 + 1, 0x01);
  pc::outp(0x21, pc::inp(0x21) & 0xEF);
  machine.CallerTypes("a");
  machine.CallerTypes("b", 2);
  Idle(machine, 3);
  EXPECT_EQ(interrupts, 1);
  EXPECT_EQ(received, "a");
}

TEST_F(ComReceive, TheHandlerRunsWithInterruptsOff) {
  pc::DosSetVector(kCom1Vector, [] {
    ++interrupts;
    // A pump point inside the handler must not start a second delivery.
    while (pc::inp(kCom1 + 5) & 0x01) {
      received += static_cast<char>(pc::inp(kCom1));
      pc::DosUtcNow();
    }
    pc::outp(0x20, 0x20);
  });
  pc::outp(kCom1 + 2, 0xC1);  // FIFO on: the three bytes come in at one pump point
  pc::outp(kCom1 + 4, 0x0B);
  pc::outp(kCom1 + 1, 0x01);
  pc::outp(0x21, pc::inp(0x21) & 0xEF);
  machine.CallerTypes("abc");
  pc::DosUtcNow();
  EXPECT_EQ(received, "abc");
  EXPECT_EQ(interrupts, 1);
}

TEST_F(ComReceive, SentBytesAndModemStatusReachTheCaller) {
  OpenCom1();
  for (char ch : std::string("hi")) pc::outp(kCom1, static_cast<uint8_t>(ch));
  EXPECT_EQ(machine.CallerReceived(), "hi");
  EXPECT_EQ(pc::inp(kCom1 + 6) & 0x90, 0x90);  // DCD and CTS
  machine.SetCarrier(false, 2);
  machine.SetClearToSend(false);
  EXPECT_EQ(pc::inp(kCom1 + 6) & 0x90, 0x80);
  Idle(machine, 3);
  EXPECT_EQ(pc::inp(kCom1 + 6) & 0x90, 0x00);
}

TEST(Ports, UnmappedPortsAndMissingUartsReadAllOnes) {
  pc::TestMachine machine(false);
  EXPECT_EQ(pc::inp(kCom1), 0xFF);
  EXPECT_EQ(pc::inp(kCom1 + 5), 0xFF);
  EXPECT_EQ(pc::inp(kCom1 + 3), 0xFF);
  EXPECT_EQ(pc::inp(kCom2 + 5), 0xFF);
  EXPECT_EQ(pc::inp(0x378), 0xFF);
  EXPECT_EQ(pc::inp(0x21), 0xFF);  // every IRQ masked at power-on
}

// A caller flooding the line: each interrupt finds at most one FIFO's worth, and
// the handler returns however much more the line holds.
TEST_F(ComReceive, AFloodGivesEachInterruptAtMostOneFifo) {
  static size_t largest = 0;
  largest = 0;
  pc::DosSetVector(kCom1Vector, [] {
    ++interrupts;
    size_t before = received.size();
    while (pc::inp(kCom1 + 5) & 0x01) received += static_cast<char>(pc::inp(kCom1));
    largest = std::max(largest, received.size() - before);
    pc::outp(0x20, 0x20);
  });
  pc::outp(kCom1 + 2, 0xC1);
  pc::outp(kCom1 + 4, 0x0B);
  pc::outp(kCom1 + 1, 0x01);
  pc::outp(0x21, pc::inp(0x21) & 0xEF);
  machine.CallerTypes(std::string(5000, 'x'));
  pc::DosUtcNow();
  EXPECT_EQ(interrupts, 1);
  EXPECT_EQ(received.size(), 16u);
  Idle(machine, 1);
  EXPECT_LE(largest, 16u);
  EXPECT_GT(interrupts, 1);
}

// With a divisor set the line delivers no faster than its rate: at 2400 bit/s
// 240 bytes a second, the first second's worth at once, then a byte every byte
// time (not a second's worth at each whole second).
TEST_F(ComReceive, ASetSpeedPacesWhatTheLineDelivers) {
  OpenCom1();
  pc::outp(kCom1 + 3, 0x80);
  pc::outp(kCom1, 48);  // 115200 / 48 = 2400
  pc::outp(kCom1 + 1, 0);
  pc::outp(kCom1 + 3, 0x03);
  pc::outp(kCom1 + 1, 0x01);
  machine.CallerTypes(std::string(2000, 'x'));
  Idle(machine, 0.5);  // half a second more: 120 bytes, give or take a FIFO
  EXPECT_GE(received.size(), 240u + 120 - 16);
  EXPECT_LE(received.size(), 240u + 120 + 16);
  Idle(machine, 3);
  EXPECT_GE(received.size(), 240u * 3);
  EXPECT_LE(received.size(), 240u * 5);
}

// A paste of 800 keys at 2400 bit/s: after the first second's worth, each byte
// waits one byte time (10 bits, 4.2 ms), never for the next whole second, and
// the whole paste is in after 800 byte times less the first 240.
TEST_F(ComReceive, APacedPasteWaitsAtMostOneByteTimeForEachByte) {
  OpenCom1();
  pc::outp(kCom1 + 3, 0x80);
  pc::outp(kCom1, 48);  // 2400 bit/s
  pc::outp(kCom1 + 1, 0);
  pc::outp(kCom1 + 3, 0x03);
  pc::outp(kCom1 + 1, 0x01);
  machine.CallerTypes(std::string(800, 'k'));
  double start = machine.Elapsed(), last = start, longestGap = 0;
  while (received.size() < 800 && machine.Elapsed() - start < 10) {
    size_t before = received.size();
    pc::DosUtcNow();
    if (received.size() == before) continue;
    longestGap = std::max(longestGap, machine.Elapsed() - last);
    last = machine.Elapsed();
  }
  EXPECT_EQ(received.size(), 800u);
  EXPECT_LE(longestGap, 0.0042 + 0.0001);
  EXPECT_NEAR(last - start, (800 - 240) / 240.0, 0.05);
}

}  // namespace
