// WrapLine: the shapers the line options ask for, in the order the bytes need
// them (door, UTF-8, telnet, endpoint).
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pc/host/host_descriptor_line.h"
#include "pc/shapers/line_options.h"
#include "support/fake_line.h"

namespace pc {
namespace {

const std::string kOpening("\xff\xfb\x01\xff\xfb\x03\xff\xfd\x03\xff\xfb\x00\xff\xfd\x00", 15);

struct Stack {
  FakeLine* host;
  std::unique_ptr<Line> line;
};

Stack Wrap(bool telnet, bool utf8) {
  auto fake = std::make_unique<FakeLine>();
  FakeLine* host = fake.get();
  LineOptions options;
  if (utf8) options.names.push_back("utf8");  // the table's order holds, whatever the given one
  if (telnet) options.names.push_back("telnet");
  return {host, WrapLine(std::move(fake), options)};
}

void Send(Line& line, const std::string& cp437) {
  for (char c : cp437) line.Write(static_cast<uint8_t>(c));
}

std::string ReadAll(Stack& stack) {
  std::string got;
  for (int round = 0; round < 100; ++round) {
    uint8_t buffer[16];
    int n = stack.line->ReadAvailable(buffer, sizeof buffer);
    got.append(reinterpret_cast<char*>(buffer), n);
    if (n == 0 && stack.host->Drained()) break;
  }
  return got;
}

TEST(WrapLine, WithoutOptionsTheBytesPassAsTheyAre) {
  Stack stack = Wrap(false, false);
  Send(*stack.line, "A\xff\x82\r");
  stack.host->Arrive("\xff\xc3\n");
  EXPECT_EQ(stack.host->sent, "A\xff\x82\r");
  EXPECT_EQ(ReadAll(stack), "\xff\xc3\n");
}

TEST(WrapLine, EachOptionAloneShapesOnlyItsOwnBytes) {
  struct Case {
    bool telnet, utf8;
    std::string sent;
  } cases[] = {
      {true, false, kOpening + "A\xff\xff\x82"},
      {false, true, "A\u00a0é"},
  };
  for (Case& c : cases) {
    Stack stack = Wrap(c.telnet, c.utf8);
    Send(*stack.line, "A\xff\x82");
    EXPECT_EQ(stack.host->sent, c.sent) << c.telnet << c.utf8;
  }
}

TEST(WrapLine, TelnetAndUtf8TogetherCarryTheDoorsBytesBothWays) {
  Stack stack = Wrap(true, true);
  Send(*stack.line, "\xc9\xcd\xbb\x1b[1;1H\xff");
  EXPECT_EQ(stack.host->sent, kOpening + "╔═╗\x1b[1;1H\u00a0");

  // A resize between the two bytes of an e acute, Enter as CR NUL, a refusal owed.
  stack.host->Arrive("\xc3\xff\xfa\x1f\x00\x50");
  stack.host->Arrive(std::string("\x00\x18\xff\xf0\xa9\r\0", 7));
  stack.host->Arrive("\xff\xfb\x1fk€");
  EXPECT_EQ(ReadAll(stack), "\x82\rk?");
  EXPECT_EQ(stack.host->sent, kOpening + "╔═╗\x1b[1;1H\u00a0" + "\xff\xfe\x1f");
  EXPECT_EQ(stack.host->unflushed, "");
}

// What the client's end of a socket has received, waiting up to a second for it.
std::string ReadClient(int fd, size_t want) {
  std::string got;
  while (got.size() < want) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) break;
    char buffer[256];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, n);
  }
  return got;
}

// Over a real socket the offers and the answers reach the client without the
// door writing anything, and a resize never reaches the door.
TEST(WrapLine, OnASocketNegotiationGoesOutWhileTheDoorOnlyReads) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  int client = fds[1];
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closeClient{client};
  LineOptions options{{"telnet", "utf8"}};
  auto line = WrapLine(std::make_unique<DescriptorLine>(fds[0], fds[0], true, false), options);
  EXPECT_EQ(ReadClient(client, kOpening.size()), kOpening);

  std::string resize = std::string("\xff\xfb\x1f\xff\xfa\x1f\x00\x43\x00\x18\xff\xf0", 12) + "y";
  ASSERT_EQ(write(client, resize.data(), resize.size()), ssize_t(resize.size()));
  std::string door;
  for (int round = 0; round < 100 && door.empty(); ++round) {
    pollfd p{line->Endpoint().WaitDescriptor(), POLLIN, 0};
    poll(&p, 1, 20);
    uint8_t buffer[16];
    int n = line->ReadAvailable(buffer, sizeof buffer);
    door.append(reinterpret_cast<char*>(buffer), n);
  }
  EXPECT_EQ(door, "y");
  EXPECT_EQ(ReadClient(client, 3), "\xff\xfe\x1f");
}

}  // namespace
}  // namespace pc
