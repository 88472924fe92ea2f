// The UART model at register level, against a line that records what it is told.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "pc/hardware/uart.h"

namespace pc {
namespace {

class FakeLine : public Line {
 public:
  int ReadAvailable(uint8_t* buffer, int max) override {
    largestRequest = std::max(largestRequest, max);
    int n = 0;
    while (n < max && !incoming.empty()) {
      buffer[n++] = incoming.front();
      incoming.pop_front();
    }
    return n;
  }
  void Write(uint8_t byte) override { sent.push_back(static_cast<char>(byte)); }
  bool CarrierDetect() override { return carrier; }
  bool ClearToSend() override { return clearToSend; }
  void SetSpeed(int baud) override { speeds.push_back(baud); }
  void SetModemControl(bool d, bool r) override {
    dtr = d;
    rts = r;
    ++modemControlCalls;
  }

  void Arrive(const std::string& bytes) { incoming.insert(incoming.end(), bytes.begin(), bytes.end()); }

  std::deque<uint8_t> incoming;
  std::string sent;
  bool carrier = true;
  bool clearToSend = true;
  std::vector<int> speeds;
  bool dtr = false, rts = false;
  int modemControlCalls = 0;
  int largestRequest = 0;
};

constexpr int RBR = 0, THR = 0, DLL = 0, IER = 1, DLM = 1, IIR = 2, FCR = 2, LCR = 3, MCR = 4,
              LSR = 5, MSR = 6, SCR = 7;

class UartTest : public ::testing::Test {
 protected:
  // What the door's driver does when it opens a port.
  void OpenLikeTheDoor() {
    uart.Write(FCR, 0xC1);
    uart.Write(MCR, 0x0B);
    uart.Write(IER, 0x01);
  }
  std::string Drain() {
    std::string got;
    while (uart.Read(LSR) & 0x01) got.push_back(static_cast<char>(uart.Read(RBR)));
    return got;
  }

  // What the line has been sent, with the run the UART still holds.
  std::string Sent() {
    uart.SendHeld();
    return line.sent;
  }

  FakeLine line;
  Uart uart{&line};
};

TEST_F(UartTest, DivisorLatchSetsTheLineSpeedWhenAccessEnds) {
  struct Case {
    uint8_t low, high;
    int baud;
  };
  for (Case c : {Case{0x80, 0x01, 300}, Case{96, 0, 1200}, Case{12, 0, 9600}, Case{3, 0, 38400}}) {
    line.speeds.clear();
    uart.Write(LCR, 0x80);
    uart.Write(DLL, c.low);
    uart.Write(DLM, c.high);
    EXPECT_TRUE(line.speeds.empty()) << "speed is set only when divisor access ends";
    EXPECT_EQ(uart.Read(DLL), c.low);
    EXPECT_EQ(uart.Read(DLM), c.high);
    uart.Write(LCR, 0x03);
    ASSERT_EQ(line.speeds.size(), 1u);
    EXPECT_EQ(line.speeds[0], c.baud);
  }
}

TEST_F(UartTest, DivisorBytesDoNotReachTheLineOrTheInterruptEnable) {
  uart.Write(LCR, 0x80);
  uart.Write(DLL, 12);
  uart.Write(DLM, 0);
  uart.Write(LCR, 0x1A);
  EXPECT_EQ(uart.Read(LCR), 0x1A);
  EXPECT_EQ(uart.Read(IER), 0x00);
  EXPECT_EQ(Sent(), "");
  uart.Write(THR, 'A');
  EXPECT_EQ(Sent(), "A");
}

TEST_F(UartTest, ClearingDlabWithoutADivisorWriteLeavesTheSpeedAlone) {
  uart.Write(LCR, 0x80);
  uart.Write(LCR, 0x03);
  EXPECT_TRUE(line.speeds.empty());
}

TEST_F(UartTest, ScratchRegisterAndTransmitterAlwaysEmpty) {
  uart.Write(SCR, 0x5A);
  EXPECT_EQ(uart.Read(SCR), 0x5A);
  EXPECT_EQ(uart.Read(LSR), 0x60);
  for (char c : std::string("Hello")) uart.Write(THR, static_cast<uint8_t>(c));
  EXPECT_EQ(Sent(), "Hello");
  EXPECT_EQ(uart.Read(LSR) & 0x60, 0x60);
}

// THR bytes go to the line as a run, in order, before anything else reaches it.
TEST_F(UartTest, HeldBytesReachTheLineAtEachHandOver) {
  struct Case {
    const char* name;
    void (*handOver)(Uart&);
  };
  const Case cases[] = {
      {"SendHeld", [](Uart& u) { u.SendHeld(); }},
      {"a poll", [](Uart& u) { u.Poll(); }},
      {"a modem status poll", [](Uart& u) { u.PollModemStatus(); }},
      {"an IIR read", [](Uart& u) { u.Read(IIR); }},
      {"a scratch write", [](Uart& u) { u.Write(SCR, 1); }},
      {"a modem control write", [](Uart& u) { u.Write(MCR, 0x0B); }},
  };
  for (const Case& c : cases) {
    line.sent.clear();
    for (char ch : std::string("Hi")) uart.Write(THR, static_cast<uint8_t>(ch));
    uart.Read(LSR);
    uart.Read(MSR);
    EXPECT_EQ(line.sent, "") << c.name << ": a byte by byte sender's run is still held";
    c.handOver(uart);
    EXPECT_EQ(line.sent, "Hi") << c.name;
  }
  line.sent.clear();
  std::string many;
  for (int i = 0; i < 600; ++i) many.push_back(static_cast<char>('a' + i % 26));
  for (char ch : many) uart.Write(THR, static_cast<uint8_t>(ch));
  EXPECT_GE(line.sent.size(), 512u) << "a full run goes without waiting for a hand-over";
  EXPECT_EQ(Sent(), many);
}

TEST_F(UartTest, FifoHoldsSixteenAndPollTakesNoMoreThanFits) {
  OpenLikeTheDoor();
  line.Arrive(std::string(40, 'x') + "END");
  uart.Poll();
  EXPECT_EQ(line.incoming.size(), 43u - 16u) << "the rest waits in the line";
  EXPECT_EQ(uart.Read(IIR), 0xC4);
  uart.Poll();  // full: nothing more is asked for
  EXPECT_LE(line.largestRequest, 16);
  EXPECT_EQ(Drain(), std::string(16, 'x'));
  EXPECT_EQ(uart.Read(IIR), 0xC1);
  std::string rest;
  for (int i = 0; i < 10 && !line.incoming.empty(); ++i) {
    uart.Poll();
    rest += Drain();
  }
  uart.Poll();
  rest += Drain();
  EXPECT_EQ(rest, std::string(24, 'x') + "END");
  EXPECT_EQ(uart.Read(LSR) & 0x02, 0) << "nothing was overrun";
}

TEST_F(UartTest, WithoutFifoOnlyTheHoldingRegisterIsFilled) {
  uart.Write(IER, 0x01);
  line.Arrive("ab");
  uart.Poll();
  EXPECT_EQ(uart.Read(IIR), 0x04);
  EXPECT_EQ(line.incoming.size(), 1u);
  EXPECT_EQ(Drain(), "a");
  uart.Poll();
  EXPECT_EQ(Drain(), "b");
}

TEST_F(UartTest, ReceiveBufferReadsItsLastByteWhenEmpty) {
  line.Arrive("Z");
  uart.Poll();
  EXPECT_EQ(uart.Read(RBR), 'Z');
  EXPECT_EQ(uart.Read(LSR) & 0x01, 0);
  EXPECT_EQ(uart.Read(RBR), 'Z');
}

TEST_F(UartTest, InterruptNeedsDataAndIerBit0AndOut2) {
  struct Case {
    uint8_t ier, mcr;
    bool data;
    bool request;
  };
  const Case cases[] = {
      {0x01, 0x0B, true, true},   {0x01, 0x03, true, false},  {0x00, 0x0B, true, false},
      {0x01, 0x0B, false, false}, {0x01, 0x08, true, true},
  };
  for (const Case& c : cases) {
    FakeLine l;
    Uart u(&l);
    u.Write(MCR, c.mcr);
    u.Write(IER, c.ier);
    if (c.data) l.Arrive("q");
    u.Poll();
    EXPECT_EQ(u.InterruptRequest(), c.request)
        << "IER " << int(c.ier) << " MCR " << int(c.mcr) << " data " << c.data;
  }
}

TEST_F(UartTest, InterruptDropsOnceTheFifoIsEmptied) {
  OpenLikeTheDoor();
  line.Arrive("hi");
  uart.Poll();
  ASSERT_TRUE(uart.InterruptRequest());
  EXPECT_EQ(Drain(), "hi");
  EXPECT_FALSE(uart.InterruptRequest());
}

TEST_F(UartTest, ModemStatusFollowsCarrierAndClearToSend) {
  uart.Poll();
  EXPECT_EQ(uart.Read(MSR) & 0xB0, 0xB0);
  line.carrier = false;
  EXPECT_EQ(uart.Read(MSR) & 0x80, 0x80) << "MSR shows the lines as the last poll found them";
  uart.Poll();
  uint8_t msr = uart.Read(MSR);
  EXPECT_EQ(msr & 0x80, 0);
  EXPECT_EQ(msr & 0x08, 0x08) << "carrier change is flagged";
  EXPECT_EQ(uart.Read(MSR) & 0x08, 0) << "and the flag clears on read";
  line.clearToSend = false;
  uart.Poll();
  msr = uart.Read(MSR);
  EXPECT_EQ(msr & 0x10, 0);
  EXPECT_EQ(msr & 0x01, 0x01);
}

TEST_F(UartTest, ModemControlIsPassedOnAndReadBack) {
  uart.Write(MCR, 0x0B);
  EXPECT_TRUE(line.dtr);
  EXPECT_TRUE(line.rts);
  EXPECT_EQ(uart.Read(MCR), 0x0B);
  uart.Write(MCR, 0x08);
  EXPECT_FALSE(line.dtr);
  EXPECT_FALSE(line.rts);
}

TEST_F(UartTest, ConstructingTouchesNoModemControl) {
  EXPECT_EQ(line.modemControlCalls, 0) << "DTR must stay as the BBS left it";
}

TEST_F(UartTest, LoopbackKeepsBytesAndDtrAwayFromTheLine) {
  uart.Write(MCR, 0x0B);
  int callsBefore = line.modemControlCalls;
  uart.Write(MCR, 0x10 | 0x02);  // loopback with RTS only
  EXPECT_EQ(line.modemControlCalls, callsBefore);
  EXPECT_TRUE(line.dtr);
  uart.Write(THR, 'L');
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(uart.Read(MSR) & 0xF0, 0x10) << "CTS from RTS, no DCD without OUT2";
  EXPECT_EQ(Drain(), "L");
}

TEST_F(UartTest, OtherInterruptSourcesIdentifyThemselves) {
  uart.Write(MCR, 0x0B);
  uart.Write(IER, 0x02);
  EXPECT_TRUE(uart.InterruptRequest());
  EXPECT_EQ(uart.Read(IIR), 0x02) << "transmitter empty";
  EXPECT_EQ(uart.Read(IIR), 0x01) << "reading IIR acknowledged it";
  uart.Write(THR, 'x');
  EXPECT_EQ(uart.Read(IIR), 0x02) << "empty again after the byte left";

  uart.Write(IER, 0x08);
  uart.Poll();
  EXPECT_FALSE(uart.InterruptRequest());
  line.carrier = false;
  uart.Poll();
  EXPECT_TRUE(uart.InterruptRequest());
  EXPECT_EQ(uart.Read(IIR), 0x00) << "modem status";
  uart.Read(MSR);
  EXPECT_FALSE(uart.InterruptRequest());

  uart.Write(IER, 0x05);
  uart.Write(MCR, 0x1B);  // loopback: two bytes into a one-byte holding register
  uart.Write(THR, '1');
  uart.Write(THR, '2');
  EXPECT_EQ(uart.Read(IIR), 0x06) << "overrun outranks received data";
  EXPECT_EQ(uart.Read(LSR) & 0x03, 0x03);
  EXPECT_EQ(uart.Read(IIR), 0x04);
  EXPECT_EQ(uart.Read(RBR), '1');
}

TEST(UartWithoutLine, ReadsAsAPortWithNothingAttached) {
  Uart uart(nullptr);
  uart.Write(MCR, 0x0B);
  uart.Write(IER, 0x01);
  uart.Write(THR, 'x');
  uart.Poll();
  EXPECT_EQ(uart.Read(MSR) & 0x80, 0) << "no carrier";
  EXPECT_EQ(uart.Read(LSR), 0x60);
  EXPECT_FALSE(uart.InterruptRequest());
  EXPECT_EQ(uart.WaitDescriptor(), -1);
}

}  // namespace
}  // namespace pc
