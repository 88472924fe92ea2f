// The line stack under the host loop, for every kind of endpoint and every
// combination of shapers in the line option table: output written before the
// PC sleeps is pushed before it sleeps, held output wakes the sleep, the
// controlling-terminal answer reaches the hang-up logic, and a hang-up behind
// queued bytes drops them.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/hardware/clock_source.h"
#include "pc/host/host_descriptor_line.h"
#include "pc/host/host_environment.h"
#include "pc/host/host_serial_line.h"
#include "pc/shapers/line_options.h"
#include "pc/machine/machine.h"
#include "support/fake_line.h"

namespace pc {
namespace {

constexpr uint16_t kCom1Data = 0x3F8;
constexpr int64_t kMicrosPerSecond = 1000000;

// An endpoint that takes its bytes and descriptors from a real one and can be
// told to report output held back, or to be the controlling terminal.
class ProbeEndpoint : public Line {
 public:
  explicit ProbeEndpoint(std::unique_ptr<Line> real) : real_(std::move(real)) {}
  int ReadAvailable(uint8_t* buffer, int max) override { return real_->ReadAvailable(buffer, max); }
  void Write(uint8_t byte) override { real_->Write(byte); }
  void Flush() override { real_->Flush(); }
  void PushOut() override {
    ++pushes;
    real_->PushOut();
  }
  bool HoldsOutput() const override { return holds || real_->HoldsOutput(); }
  int OutputDescriptor() const override { return holds ? heldOutputFd : real_->OutputDescriptor(); }
  bool IsControllingTerminal() const override { return controlling; }
  bool CarrierDetect() override { return real_->CarrierDetect(); }
  bool ClearToSend() override { return real_->ClearToSend(); }
  int WaitDescriptor() const override { return real_->WaitDescriptor(); }
  bool HangUpEndsWait() const override { return real_->HangUpEndsWait(); }
  void TakeWaitEvents(short revents) override { real_->TakeWaitEvents(revents); }
  void Release() override { real_->Release(); }

  bool holds = false;
  int heldOutputFd = -1;
  bool controlling = false;
  int pushes = 0;

 private:
  std::unique_ptr<Line> real_;
};

// A real endpoint and the caller's end of it.
struct Endpoint {
  std::unique_ptr<Line> line;
  int far = -1;     // what the caller receives
  int caller = -1;  // what the caller sends
  std::vector<int> keep;  // descriptors the test closes at the end
};

Endpoint SocketEndpoint() {  // fd:N, door32 and tcp: are sockets
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return {};
  return {std::make_unique<DescriptorLine>(fds[0], fds[0], true, false), fds[1], fds[1], {fds[1]}};
}

Endpoint PtyEndpoint() {  // a device path, or stdio on a pty
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
  std::string error;
  return {OpenHostLine(ptsname(master), error), master, master, {master}};
}

Endpoint TcpEndpoint() {  // tcp: the door connects back to a listener
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (bind(listener, reinterpret_cast<sockaddr*>(&a), length) != 0 || listen(listener, 1) != 0) return {};
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
  std::string error;
  auto line = OpenHostLine("tcp:127.0.0.1:" + std::to_string(ntohs(a.sin_port)), error);
  int peer = line ? accept(listener, nullptr, nullptr) : -1;
  close(listener);
  if (peer < 0) return {};
  return {std::move(line), peer, peer, {peer}};
}

Endpoint SerialEndpoint() {  // a serial device's line (here on a pty, so it has no DCD)
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
  termios original{};
  tcgetattr(slave, &original);
  return {std::make_unique<SerialDeviceLine>(slave, original), master, master, {master}};
}

Endpoint PipeEndpoint() {  // stdio on pipes
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {};
  return {std::make_unique<DescriptorLine>(in[0], out[1], true, false), out[0], in[1], {in[1], out[0]}};
}

struct EndpointKind {
  const char* name;
  Endpoint (*open)();
  bool hangsUpByClosing;  // false: its carrier is the modem's DCD
};

const EndpointKind kKinds[] = {{"socket", SocketEndpoint, true},  {"pty", PtyEndpoint, true},
                               {"pipes", PipeEndpoint, true},     {"tcp", TcpEndpoint, true},
                               {"serial", SerialEndpoint, false}};

// Every subset of the table's options, in the table's order.
std::vector<LineOptions> EveryCombination() {
  const std::vector<LineOptionEntry>& table = LineOptionTable();
  std::vector<LineOptions> all;
  for (unsigned mask = 0; mask < (1u << table.size()); ++mask) {
    LineOptions options;
    for (size_t i = 0; i < table.size(); ++i)
      if (mask & (1u << i)) options.names.push_back(table[i].name);
    all.push_back(options);
  }
  return all;
}

std::string Named(const EndpointKind& kind, const LineOptions& options) {
  std::string name = kind.name;
  for (const std::string& option : options.names) name += "," + option;
  return name;
}

// What the caller receives for the door's bytes, shaped by fresh shapers.
std::string Shaped(const LineOptions& options, const std::string& doorBytes) {
  auto fake = std::make_unique<FakeLine>();
  FakeLine& far = *fake;
  auto stack = WrapLine(std::move(fake), options);
  far.sent.clear();
  for (char c : doorBytes) stack->Write(static_cast<uint8_t>(c));
  return far.sent;
}

std::string ReadNow(int fd) {
  std::string got;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return got;
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return got;
    got.append(buffer, n);
  }
}

class NoTerminal : public HostTerminal {
 public:
  void Draw(const Cell (&)[kScreenRows][kScreenCols], int, int, uint16_t) override {}
  int KeyDescriptor() const override { return -1; }
  bool ReadKey(uint16_t&) override { return false; }
  void Suspend() override {}
  void Resume() override {}
};

// The PC on the real host loop with one stacked line on COM1; the clock stands
// still, so each sleep's timeout is what the clock says.
struct HostedLine {
  HostedLine(const EndpointKind& kind, const LineOptions& options, HostTerminal* terminal = nullptr)
      : host(terminal), machine(clock, host) {
    endpoint = kind.open();
    auto probed = std::make_unique<ProbeEndpoint>(std::move(endpoint.line));
    probe = probed.get();
    probe->controlling = controllingForNextLine;
    stack = WrapLine(std::move(probed), options);
    machine.AttachLine(kCom1, stack.get());
    ReadNow(endpoint.far);  // the shapers' opening bytes
  }
  ~HostedLine() {
    machine.AttachLine(kCom1, nullptr);
    stack.reset();
    for (int fd : endpoint.keep) close(fd);
  }

  void Watch() { host.WatchLine(stack.get()); }

  // Sets the clock so that the next sleep lasts at most timeoutMs.
  void SleepAtMost(int timeoutMs) { clock.Set(int64_t{1800000000} * kMicrosPerSecond - timeoutMs * 1000); }

  // One sleep of the idle host, in real milliseconds.
  double IdleMs() {
    auto start = std::chrono::steady_clock::now();
    host.Idle(machine);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }

  static inline bool controllingForNextLine = false;
  VirtualClock clock;
  HostEnvironment host;
  Machine machine;
  Endpoint endpoint;
  ProbeEndpoint* probe = nullptr;
  std::unique_ptr<LineStack> stack;
};

TEST(LineStackOnTheHost, OutputWrittenBeforeTheSleepIsPushedBeforeIt) {
  for (const EndpointKind& kind : kKinds) {
    for (const LineOptions& options : EveryCombination()) {
      HostedLine line(kind, options);
      ASSERT_GE(line.endpoint.far, 0) << kind.name;
      line.Watch();
      for (uint8_t byte : std::string("Hi \xc9\xcd\xff")) line.machine.Out(kCom1Data, byte);
      EXPECT_EQ(ReadNow(line.endpoint.far), "") << Named(kind, options) << ": sent before any push";
      line.SleepAtMost(1);
      line.IdleMs();
      EXPECT_GE(line.probe->pushes, 1) << Named(kind, options);
      EXPECT_EQ(ReadNow(line.endpoint.far), Shaped(options, "Hi \xc9\xcd\xff")) << Named(kind, options);
    }
  }
}

TEST(LineStackOnTheHost, HeldOutputWakesTheSleep) {
  int writable[2];
  ASSERT_EQ(pipe(writable), 0);
  for (const EndpointKind& kind : kKinds) {
    for (const LineOptions& options : EveryCombination()) {
      HostedLine line(kind, options);
      line.Watch();
      line.probe->holds = true;
      line.probe->heldOutputFd = writable[1];  // room for the held bytes at once
      // Held output ends the sleep at once: well under half of the 5 s allowed,
      // a bound a busy machine does not reach.
      line.SleepAtMost(5000);
      EXPECT_LT(line.IdleMs(), 2500) << Named(kind, options) << ": slept as if nothing were held";
    }
  }
  close(writable[0]);
  close(writable[1]);
}

TEST(LineStackOnTheHost, TheControllingTerminalAnswerReachesTheHangUpLogic) {
  NoTerminal sysop;
  for (const EndpointKind& kind : kKinds) {
    for (const LineOptions& options : EveryCombination()) {
      for (bool controlling : {false, true}) {
        HostedLine::controllingForNextLine = controlling;
        HostedLine line(kind, options, &sysop);
        line.Watch();
        // With a sysop terminal, SIGHUP is the line's hang-up only when the line
        // is the controlling terminal.
        EXPECT_EQ(line.stack->Watch().HangupSignalDropsCarrier(), controlling) << Named(kind, options);
      }
    }
  }
  HostedLine::controllingForNextLine = false;
}

TEST(LineStackOnTheHost, AHangUpBehindQueuedBytesDropsThemAtOnce) {
  for (const EndpointKind& kind : kKinds) {
    if (!kind.hangsUpByClosing) continue;
    for (const LineOptions& options : EveryCombination()) {
      HostedLine line(kind, options);
      line.Watch();
      // Behind rlogin's handshake, the caller's keys.
      std::string keys = options.Has("rlogin") ? std::string("\0c\0[T]a\0ansi/2400\0", 18) : "";
      keys += std::string(10000, 'n');
      fcntl(line.endpoint.caller, F_SETFL, O_NONBLOCK);  // as much as the kernel holds (a pty holds less)
      ASSERT_GT(write(line.endpoint.caller, keys.data(), keys.size()), 0) << Named(kind, options);
      ASSERT_TRUE(line.stack->CarrierDetect()) << Named(kind, options);
      EXPECT_TRUE(line.stack->HoldsInput()) << Named(kind, options) << ": nothing was read ahead";
      for (int fd : line.endpoint.keep) close(fd);
      line.endpoint.keep.clear();
      EXPECT_FALSE(line.stack->CarrierDetect()) << Named(kind, options);
      EXPECT_FALSE(line.stack->HoldsInput()) << Named(kind, options);
      uint8_t buffer[16];
      EXPECT_EQ(line.stack->ReadAvailable(buffer, sizeof buffer), 0) << Named(kind, options);
    }
  }
}

// The host's wait is the line's look: what it found serves the read straight
// after it, yet a hang-up behind the bytes it found drops them at once, and a
// hang-up after them shows at the next look.
TEST(LineStackOnTheHost, AWaitsAnswerHidesNoHangUp) {
  for (const EndpointKind& kind : kKinds) {
    if (!kind.hangsUpByClosing) continue;
    for (bool hangUpBeforeTheWait : {true, false}) {
      HostedLine line(kind, {});
      line.Watch();
      ASSERT_EQ(write(line.endpoint.caller, "ab", 2), 2) << kind.name;
      if (hangUpBeforeTheWait) {
        for (int fd : line.endpoint.keep) close(fd);
        line.endpoint.keep.clear();
      }
      line.SleepAtMost(5000);
      EXPECT_LT(line.IdleMs(), 2500) << kind.name << ": the bytes did not end the wait";
      if (hangUpBeforeTheWait) {
        EXPECT_FALSE(line.stack->CarrierDetect()) << kind.name;
        EXPECT_FALSE(line.stack->HoldsInput()) << kind.name << ": bytes before a hang-up were kept";
        continue;
      }
      EXPECT_TRUE(line.stack->CarrierDetect()) << kind.name;
      uint8_t buffer[16];
      EXPECT_EQ(line.stack->ReadAvailable(buffer, sizeof buffer), 2) << kind.name;
      for (int fd : line.endpoint.keep) close(fd);
      line.endpoint.keep.clear();
      EXPECT_FALSE(line.stack->CarrierDetect()) << kind.name << ": the hang-up after the bytes was not seen";
    }
  }
}

// A caller who stopped reading is found gone as the door pushes its bytes out
// before it sleeps, and the sleep already counts the carrier as lost.
TEST(LineStackOnTheHost, AHangUpFoundWhilePushingOutIsSeenBeforeTheSleep) {
  HostedLine line(kKinds[0], {});
  line.Watch();
  shutdown(line.endpoint.caller, SHUT_RD);
  line.machine.Out(kCom1Data, 'x');
  line.SleepAtMost(1);
  line.IdleMs();
  EXPECT_FALSE(line.stack->WantsInput());
}

// A wait that found nothing answers one look; the hang-up after it shows at the
// look after that.
TEST(LineStackOnTheHost, AQuietWaitAnswersOneLookOnly) {
  for (const EndpointKind& kind : kKinds) {
    if (!kind.hangsUpByClosing) continue;
    HostedLine line(kind, {});
    line.Watch();
    line.SleepAtMost(1);
    line.IdleMs();
    for (int fd : line.endpoint.keep) close(fd);
    line.endpoint.keep.clear();
    line.stack->CarrierDetect();
    EXPECT_FALSE(line.stack->CarrierDetect()) << kind.name;
  }
}

// Shapers' facts reach the door merged, whatever the stack.
class KnowingShaper : public LineShaper {
 public:
  explicit KnowingShaper(LineFacts facts) : facts_(std::move(facts)) {}
  void Receive(const uint8_t* bytes, size_t count, std::vector<uint8_t>& toDoor, std::vector<uint8_t>&) override {
    toDoor.insert(toDoor.end(), bytes, bytes + count);
  }
  void Send(uint8_t byte, std::vector<uint8_t>& toFar) override { toFar.push_back(byte); }
  const LineFacts& Facts() const override { return facts_; }

 private:
  LineFacts facts_;
};

TEST(LineStack, MergesWhatItsShapersLearned) {
  std::vector<std::unique_ptr<LineShaper>> shapers;
  shapers.push_back(std::make_unique<KnowingShaper>(LineFacts{{"rlogin.server_user", "ann"}}));
  shapers.push_back(std::make_unique<KnowingShaper>(LineFacts{{"terminal.columns", "80"}}));
  LineStack stack(std::make_unique<FakeLine>(), std::move(shapers));
  EXPECT_EQ(stack.Facts(), (LineFacts{{"rlogin.server_user", "ann"}, {"terminal.columns", "80"}}));
}

// An option turned on during the call shapes the bytes as if it had been given
// from the start, at its place in the stack; turning it on again changes
// nothing, and a name that is no option is refused.
TEST(LineStack, AnOptionTurnedOnLaterTakesItsPlace) {
  const std::string frame = "\xc9\xff";  // a frame corner and a byte telnet doubles
  for (const LineOptions& start : {LineOptions{{"rlogin"}}, LineOptions{{"rlogin", "telnet"}}}) {
    LineOptions whole = start;
    whole.names.push_back("utf8");
    auto fake = std::make_unique<FakeLine>();
    FakeLine& far = *fake;
    auto stack = WrapLine(std::move(fake), start);
    EXPECT_TRUE(stack->TakeLineOption("utf8"));
    EXPECT_TRUE(stack->TakeLineOption("utf8"));
    EXPECT_FALSE(stack->TakeLineOption("latin1"));
    far.sent.clear();
    for (char c : frame) stack->Write(static_cast<uint8_t>(c));
    EXPECT_EQ(far.sent, Shaped(whole, frame)) << start.names.size();
  }
}

}  // namespace
}  // namespace pc
