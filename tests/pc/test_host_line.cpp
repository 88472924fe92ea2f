// Host lines on real descriptors: a pty opened by path, a socket handed over as
// fd:N, and standard input and output in a child process.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "pc/line/line.h"

namespace pc {
namespace {

constexpr int kPatienceMs = 2000;  // generous upper bound; every wait ends as soon as data is there

// Collects bytes from the line until it has want of them, the carrier drops or
// the patience runs out.
std::string ReadFromLine(Line& line, size_t want) {
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (got.size() < want && line.CarrierDetect() && std::chrono::steady_clock::now() < deadline) {
    pollfd p{line.WaitDescriptor(), POLLIN, 0};
    poll(&p, 1, 50);
    uint8_t buffer[64];
    int n = line.ReadAvailable(buffer, sizeof buffer);
    got.append(reinterpret_cast<char*>(buffer), n);
  }
  return got;
}

// Reads from a descriptor until want bytes came, or nothing more comes for a while.
std::string ReadFromFd(int fd, size_t want, int quietMs = kPatienceMs) {
  std::string got;
  while (got.size() < want) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, quietMs) <= 0) break;
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, n);
  }
  return got;
}

void Send(int fd, const std::string& bytes) { ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

// A pty pair: the door opens the slave by its path; the test plays the caller on the master.
class PtyLine : public ::testing::Test {
 protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    path = ptsname(master);
    observer = open(path.c_str(), O_RDWR | O_NOCTTY);  // to look at the terminal settings
    ASSERT_GE(observer, 0);
    ASSERT_EQ(tcgetattr(observer, &before), 0);
    std::string error;
    line = OpenHostLine(path, error);
    ASSERT_NE(line, nullptr) << error;
  }
  void TearDown() override {
    line.reset();
    if (observer >= 0) close(observer);
    if (master >= 0) close(master);
  }

  int master = -1;
  int observer = -1;
  std::string path;
  termios before{};
  std::unique_ptr<Line> line;
};

TEST_F(PtyLine, BytesPassBothWaysUntranslated) {
  Send(master, std::string("a\rb\x03\x7f", 5));
  EXPECT_EQ(ReadFromLine(*line, 5), std::string("a\rb\x03\x7f", 5)) << "no CR mapping, no signal keys";
  for (char c : std::string("x\ny\r\n")) line->Write(static_cast<uint8_t>(c));
  line->Flush();
  EXPECT_EQ(ReadFromFd(master, 100, 100), "x\ny\r\n") << "no echo of the input, no LF expansion";
}

TEST_F(PtyLine, CarrierStaysUpUntilTheFarSideHangsUp) {
  EXPECT_TRUE(line->CarrierDetect());
  EXPECT_TRUE(line->ClearToSend());
  close(master);
  master = -1;
  uint8_t buffer[8];
  line->ReadAvailable(buffer, sizeof buffer);
  EXPECT_FALSE(line->CarrierDetect());
  EXPECT_FALSE(line->ClearToSend());
}

TEST_F(PtyLine, ReleaseRestoresTheTerminalSettings) {
  termios during;
  ASSERT_EQ(tcgetattr(observer, &during), 0);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
  line->Release();
  termios after;
  ASSERT_EQ(tcgetattr(observer, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST_F(PtyLine, WaitDescriptorWakesOnInput) {
  Send(master, "k");
  pollfd p{line->WaitDescriptor(), POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, kPatienceMs), 1);
}

// A connected socket handed over by number, the test holding the other end.
class SocketLine : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    door = fds[0];
    caller = fds[1];
    std::string error;
    line = OpenHostLine("fd:" + std::to_string(door), error);
    ASSERT_NE(line, nullptr) << error;
  }
  void TearDown() override {
    line.reset();
    close(door);
    if (caller >= 0) close(caller);
  }
  void HangUp() {
    close(caller);
    caller = -1;
  }

  int door = -1, caller = -1;
  std::unique_ptr<Line> line;
};

TEST_F(SocketLine, BytesPassBothWays) {
  EXPECT_EQ(line->WaitDescriptor(), door);
  Send(caller, "ROLL\r");
  EXPECT_EQ(ReadFromLine(*line, 5), "ROLL\r");
  for (char c : std::string("\x1b[2J")) line->Write(static_cast<uint8_t>(c));
  line->Flush();
  EXPECT_EQ(ReadFromFd(caller, 4), "\x1b[2J");
}

TEST_F(SocketLine, BytesSentGoOutAtPumpPointsWithoutAFlush) {
  line->Write('!');
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (got.empty() && std::chrono::steady_clock::now() < deadline) {
    uint8_t buffer[4];
    line->ReadAvailable(buffer, sizeof buffer);  // what the PC does at every pump point
    got = ReadFromFd(caller, 1, 5);
  }
  EXPECT_EQ(got, "!");
}

TEST_F(SocketLine, EndOfFileIsALostCarrier) {
  Send(caller, "bye");
  HangUp();
  EXPECT_EQ(ReadFromLine(*line, 3), "bye") << "what came before the hang-up is still delivered";
  uint8_t buffer[8];
  line->ReadAvailable(buffer, sizeof buffer);
  EXPECT_FALSE(line->CarrierDetect());
}

TEST_F(SocketLine, BrokenPipeIsALostCarrierNotASignal) {
  shutdown(caller, SHUT_RD);
  EXPECT_TRUE(line->CarrierDetect());
  for (int i = 0; i < 10; ++i) line->Write('x');
  line->Flush();
  EXPECT_FALSE(line->CarrierDetect());
  EXPECT_FALSE(line->ClearToSend());
}

// A push tries the socket without waiting: a full one keeps the bytes for
// later and holds nobody up; once the caller reads, they go.
TEST_F(SocketLine, APushIntoAFullSocketKeepsTheBytesWithoutWaiting) {
  std::string filler(4096, '.');
  size_t filled = 0;
  for (ssize_t n; (n = send(door, filler.data(), filler.size(), MSG_DONTWAIT)) > 0;) filled += static_cast<size_t>(n);
  line->Write('!');
  line->PushOut();
  EXPECT_TRUE(line->HoldsOutput());
  EXPECT_TRUE(line->CarrierDetect());
  std::string got = ReadFromFd(caller, filled);
  line->PushOut();
  EXPECT_FALSE(line->HoldsOutput());
  EXPECT_EQ(got.size(), filled);
  EXPECT_EQ(ReadFromFd(caller, 1), "!");
}

TEST_F(SocketLine, AFullSocketIsWaitedForNotDroppedFrom) {
  int small = 4096;
  setsockopt(door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  const size_t total = 1 << 20;
  std::string received;
  std::thread reader([&] { received = ReadFromFd(caller, total); });
  for (size_t i = 0; i < total; ++i) {
    while (!line->ClearToSend()) {
    }
    line->Write(static_cast<uint8_t>(i * 7));
  }
  line->Flush();
  reader.join();
  ASSERT_EQ(received.size(), total);
  for (size_t i = 0; i < total; ++i) ASSERT_EQ(uint8_t(received[i]), uint8_t(i * 7)) << "at " << i;
}

TEST(HostLine, BadWiringAndOpenFailuresSayWhy) {
  char file[] = "/tmp/zorbella-line-XXXXXX";
  int fd = mkstemp(file);
  ASSERT_GE(fd, 0);
  close(fd);
  struct Case {
    std::string wiring;
    std::string inReason;
  };
  const Case cases[] = {
      {"bogus", "bogus"},           {"COM1", "COM1"},
      {"fd:", "fd:"},               {"fd:x1", "fd:x1"},
      {"fd:987654", "fd:987654"},   {"/nonexistent/ttyS9", "/nonexistent/ttyS9"},
      {file, "not a serial port or terminal"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(OpenHostLine(c.wiring, error), nullptr) << c.wiring;
    EXPECT_NE(error.find(c.inReason), std::string::npos) << c.wiring << ": " << error;
  }
  unlink(file);
}

// The door with its caller on standard input and output, in a child process.
TEST(HostLine, StdioCarriesTheCallerOnStandardInputAndOutput) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(fds[1], STDIN_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::string error;
    auto line = OpenHostLine("stdio", error);
    if (!line) _exit(2);
    std::string got = ReadFromLine(*line, 3);
    for (char c : "got:" + got) line->Write(static_cast<uint8_t>(c));
    line->Flush();
    std::string tail = ReadFromLine(*line, 1);  // ends at the hang-up
    _exit(tail.empty() && !line->CarrierDetect() ? 0 : 3);
  }
  close(fds[1]);
  Send(fds[0], "abc");
  EXPECT_EQ(ReadFromFd(fds[0], 7), "got:abc");
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace pc
