// The rlogin line option: the handshake taken off the line and reported as
// facts, the line 8-bit clean afterwards, rlogin nearest the endpoint, and the
// peer address a socket endpoint reports.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pc/host/host_descriptor_line.h"
#include "pc/shapers/line_options.h"
#include "tools/program_usage.h"
#include "pc/host/machine_options.h"
#include "pc/shapers/rlogin_shaper.h"
#include "support/fake_line.h"

namespace pc {
namespace {

using namespace std::string_literals;

std::string Fact(const LineFacts& facts, const std::string& name) {
  auto it = facts.find(name);
  return it == facts.end() ? "<none>" : it->second;
}

// Feeds the shaper the chunks in turn; returns what went on to the door.
std::string Feed(RloginShaper& shaper, const std::vector<std::string>& chunks) {
  std::vector<uint8_t> toDoor, toFar;
  for (const std::string& chunk : chunks)
    shaper.Receive(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(), toDoor, toFar);
  EXPECT_TRUE(toFar.empty());
  return std::string(toDoor.begin(), toDoor.end());
}

TEST(RloginShaper, AwaitsTheHandshakeFromTheStart) {
  RloginShaper shaper;
  EXPECT_EQ(Fact(shaper.Facts(), "rlogin.handshake"), "awaited");
  EXPECT_EQ(Feed(shaper, {"\0bob\0[AB"s}), "");
  EXPECT_EQ(Fact(shaper.Facts(), "rlogin.handshake"), "awaited");
}

TEST(RloginShaper, ReportsTheFieldsAndPassesOnWhatFollows) {
  struct Case {
    std::vector<std::string> chunks;
    std::string client, server, terminal, speed, after;
  } cases[] = {
      {{"\0bob\0[ABC]Joe Dicer\0ansi/38400\0"s}, "bob", "[ABC]Joe Dicer", "ansi", "38400", ""},
      {{"\0"s, "s3cret\0[x]y"s, "\0xterm-256color\0hi"s}, "s3cret", "[x]y", "xterm-256color", "", "hi"},
      {{"\0\0\0/\0"s}, "", "", "", "", ""},
      {{"\0a\0b\0vt100/9600\0\xff\xff\x73\x73\x00\x01"s}, "a", "b", "vt100", "9600", "\xff\xffss\0\x01"s},
      {{"\0a\0J\xe9r\xf4me\0ansi\0"s}, "a", "J\xe9r\xf4me", "ansi", "", ""},
  };
  for (const Case& c : cases) {
    RloginShaper shaper;
    EXPECT_EQ(Feed(shaper, c.chunks), c.after);
    const LineFacts& facts = shaper.Facts();
    EXPECT_EQ(Fact(facts, "rlogin.handshake"), "received");
    EXPECT_EQ(Fact(facts, "rlogin.client_user"), c.client);
    EXPECT_EQ(Fact(facts, "rlogin.server_user"), c.server);
    EXPECT_EQ(Fact(facts, "rlogin.terminal"), c.terminal);
    EXPECT_EQ(Fact(facts, "rlogin.speed"), c.speed);
    EXPECT_EQ(Fact(facts, "rlogin.error"), "<none>");
  }
}

TEST(RloginShaper, RefusesABadHandshakeAndPassesNothingOn) {
  struct Case {
    std::string bytes, error;
  } cases[] = {
      {"bob\0[A]b\0ansi\0"s, "the handshake does not begin with a NUL"},
      {"\0"s + std::string(600, 'a'), "the handshake is longer than 512 bytes"},
      {"\0a\0"s + std::string(520, 'b') + "\0ansi\0"s, "the handshake is longer than 512 bytes"},
      {"\0a\0[A]b\tc\0ansi\0"s, "the handshake holds a control character"},
      {"\0a\x7f\0[A]b\0ansi\0"s, "the handshake holds a control character"},
      {"\0a\0[A]b\0an\x1bsi\0more"s, "the handshake holds a control character"},
      {"\0a\0[A]b\0ansi/fast\0"s, "the handshake's terminal speed is not a number"},
  };
  for (const Case& c : cases) {
    RloginShaper shaper;
    EXPECT_EQ(Feed(shaper, {c.bytes, "after"}), "") << c.error;
    EXPECT_EQ(Fact(shaper.Facts(), "rlogin.handshake"), "refused") << c.error;
    EXPECT_EQ(Fact(shaper.Facts(), "rlogin.error"), c.error);
    EXPECT_EQ(Fact(shaper.Facts(), "rlogin.server_user"), "<none>");
  }
}

TEST(RloginShaper, AHandshakeOfExactly512BytesIsTaken) {
  std::string bytes = "\0a\0"s + std::string(512 - 9, 'b') + "\0ansi\0"s;
  ASSERT_EQ(bytes.size(), 512u);
  RloginShaper shaper;
  Feed(shaper, {bytes});
  EXPECT_EQ(Fact(shaper.Facts(), "rlogin.handshake"), "received");
}

TEST(RloginLine, SitsNearestTheEndpointAndIsEightBitCleanBothWays) {
  auto fake = std::make_unique<FakeLine>();
  FakeLine& host = *fake;
  LineOptions options;
  options.names = {"rlogin", "telnet"};
  std::unique_ptr<Line> line = WrapLine(std::move(fake), options);
  host.sent.clear();  // telnet's offers
  host.Arrive("\0c\0[T]a\0ansi/2400\0"s);
  host.Arrive("\xff\xff"s);  // after rlogin, telnet sees an escaped 0xFF
  uint8_t buffer[64];
  std::string got;
  for (int i = 0; i < 4; ++i) got.append(reinterpret_cast<char*>(buffer), line->ReadAvailable(buffer, 64));
  EXPECT_EQ(got, "\xff");
  EXPECT_EQ(Fact(line->Facts(), "rlogin.server_user"), "[T]a");

  auto bare = std::make_unique<FakeLine>();
  FakeLine& plain = *bare;
  LineOptions rloginOnly;
  rloginOnly.names = {"rlogin"};
  std::unique_ptr<Line> clean = WrapLine(std::move(bare), rloginOnly);
  plain.Arrive("\0c\0s\0t\0\x00\x01\xfe\xff"s);
  std::string in;
  for (int i = 0; i < 4; ++i) in.append(reinterpret_cast<char*>(buffer), clean->ReadAvailable(buffer, 64));
  EXPECT_EQ(in, "\x00\x01\xfe\xff"s);
  for (uint8_t byte : {0x00, 0x01, 0xff, 0x80}) clean->Write(byte);
  EXPECT_EQ(plain.sent, "\x00\x01\xff\x80"s);
}

TEST(RloginLine, IsALineOption) {
  PortWiring wiring;
  std::string message;
  ASSERT_TRUE(ParsePortWiring("stdio,rlogin", pc::ProgramOptions{}, wiring, message)) << message;
  EXPECT_TRUE(wiring.options.Has("rlogin"));
  EXPECT_FALSE(ParsePortWiring("fd:3,rlogin,rlogin", pc::ProgramOptions{}, wiring, message));
  EXPECT_EQ(message, "line option \"rlogin\" given twice");
  EXPECT_NE(tools::UsageText().find(",rlogin"), std::string::npos);
}

TEST(PeerAddress, ASocketReportsItsFarSideAndAnythingElseNothing) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  int client = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  int served = accept(listener, nullptr, nullptr);
  ASSERT_GE(served, 0);
  {
    DescriptorLine line(served, served, false, false);
    EXPECT_EQ(Fact(line.Facts(), "peer.address"), "127.0.0.1");
  }
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  {
    DescriptorLine line(pair[0], pair[0], false, false);
    EXPECT_EQ(Fact(line.Facts(), "peer.address"), "");
  }
  for (int fd : {listener, client, served, pair[0], pair[1]}) close(fd);
}

}  // namespace
}  // namespace pc
