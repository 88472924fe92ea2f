// WrapLine: the layers the line options ask for, in the order the bytes need
// them (door, UTF-8, telnet, host).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pc/line_options.h"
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
  options.telnet = telnet;
  options.utf8 = utf8;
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

TEST(WrapLine, WithoutOptionsTheLineComesBackAsItWas) {
  auto fake = std::make_unique<FakeLine>();
  Line* bare = fake.get();
  EXPECT_EQ(WrapLine(std::move(fake), LineOptions{}).get(), bare);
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

}  // namespace
}  // namespace pc
