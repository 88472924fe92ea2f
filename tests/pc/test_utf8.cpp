// CP437 to UTF-8 and back, on its own and as a line layer: the glyphs the
// sysop's screen shows go out as UTF-8, controls and ANSI pass as themselves,
// the caller's characters come back as CP437 whatever the split between reads.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pc/shapers/cp437.h"
#include "pc/shapers/utf8_codec.h"
#include "pc/shapers/line_options.h"
#include "support/fake_line.h"

namespace pc {
namespace {

std::string Encode(const std::string& cp437) {
  std::vector<uint8_t> out;
  for (char c : cp437) AppendUtf8OfCp437(static_cast<uint8_t>(c), out);
  return {out.begin(), out.end()};
}

std::string Decode(Utf8Decoder& decoder, const std::string& utf8) {
  std::vector<uint8_t> out;
  for (char c : utf8) decoder.Take(static_cast<uint8_t>(c), out);
  return {out.begin(), out.end()};
}

std::string Decode(const std::string& utf8) {
  Utf8Decoder decoder;
  return Decode(decoder, utf8);
}

TEST(Utf8Codec, SendsGlyphsAsUtf8AndControlsAndAsciiAsThemselves) {
  struct Case {
    std::string cp437;
    std::string utf8;
  } cases[] = {
      {"\xc9\xcd\xbb", "╔═╗"},
      {"\xb0\xb1\xb2\xdb", "░▒▓█"},
      {"\xda\xc4\xbf\xb3\xc0\xd9", "┌─┐│└┘"},
      {"\x82\x9c\xe1\xf8", "é£ß°"},
      {"\xff", "\u00a0"},
      {"\x1b[0;1;33m\x1b[3;33HTop 5\r\n", "\x1b[0;1;33m\x1b[3;33HTop 5\r\n"},
      {"\x07\x08\x09\x0c", "\x07\x08\x09\x0c"},
      {std::string("\x00\x01\x18\x19\x7f", 5), std::string("\x00\x01\x18\x19\x7f", 5)},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.cp437), c.utf8);
}

TEST(Utf8Codec, EveryByteAbove127ComesBackAsItself) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(Decode(Encode(one)), one) << byte;
  }
}

TEST(Utf8Codec, DecodesTheCallersCharactersByTable) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string cp437;
  } cases[] = {
      {"plain ASCII", "Yes\r", "Yes\r"},
      {"e acute", "é", "\x82"},
      {"a block", "█", "\xdb"},
      {"a look-alike Greek beta", "β", "\xe1"},
      {"euro sign CP437 lacks", "€", "?"},
      {"an emoji", "😀", "?"},
      {"a glyph CP437 keeps among the controls (a note is 0x0D)", "♪☺", "??"},
      {"the house glyph of 127", "⌂", "?"},
      {"a lead byte broken by ASCII keeps the ASCII", "\xc3" "A", "?A"},
      {"a lead byte broken by another lead byte", "\xc3\xc3\xa9", "?\x82"},
      {"a stray continuation", "\x80x", "?x"},
      {"bytes that never start a character", "\xc0\xc1\xf5\xff", "????"},
      {"overlong slash", "\xc0\xaf", "??"},
      {"overlong in three bytes", "\xe0\x80\xaf", "?"},
      {"a surrogate", "\xed\xa0\x80", "?"},
      {"past the last code point", "\xf4\x90\x80\x80", "?"},
      {"non-breaking space is 255", "\u00a0", "\xff"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.utf8), c.cp437) << c.what;
}

TEST(Utf8Codec, ACharacterSplitAnywhereDecodesAlike) {
  std::string text = "a╔é€😀\xc3z";
  std::string whole = Decode(text);
  EXPECT_EQ(whole, "a\xc9\x82??" "?z");
  for (size_t cut = 1; cut < text.size(); ++cut) {
    Utf8Decoder decoder;
    std::string split = Decode(decoder, text.substr(0, cut));
    split += Decode(decoder, text.substr(cut));
    EXPECT_EQ(split, whole) << "cut at " << cut;
  }
}

TEST(Utf8Codec, RandomBytesGiveAtMostOneByteMoreThanCame) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> byte(0, 255);
  Utf8Decoder decoder;
  for (int round = 0; round < 20000; ++round) {
    std::string chunk(1 + round % 7, ' ');
    for (char& c : chunk) c = static_cast<char>(byte(random));
    bool pendingBefore = decoder.Pending();
    std::string out = Decode(decoder, chunk);
    ASSERT_LE(out.size(), chunk.size() + (pendingBefore ? 1 : 0));
  }
}

// The shaper stacked on a fake endpoint.
class Utf8LineTest : public ::testing::Test {
 protected:
  Utf8LineTest() {
    auto fake = std::make_unique<FakeLine>();
    host = fake.get();
    line = WrapLine(std::move(fake), LineOptions{{"utf8"}});
  }

  void Send(const std::string& cp437) {
    for (char c : cp437) line->Write(static_cast<uint8_t>(c));
  }

  // Reads max bytes at a time until the host line is drained and nothing is left.
  std::string ReadAll(int max = 16) {
    std::string got;
    for (int round = 0; round < 1000; ++round) {
      uint8_t buffer[64];
      int n = line->ReadAvailable(buffer, max);
      got.append(reinterpret_cast<char*>(buffer), n);
      if (n == 0 && host->Drained()) break;
    }
    return got;
  }

  FakeLine* host = nullptr;
  std::unique_ptr<LineStack> line;
};

// The first line of the welcome screen, as the sysop's screen draws it.
TEST_F(Utf8LineTest, TheWelcomeFrameReachesTheCallerAsTheSysopSeesIt) {
  std::ifstream file(std::string(ZORBELLA_SCREENS) + "/ZORWELC", std::ios::binary);
  std::string screen((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string firstLine = screen.substr(0, screen.find("\r\n") + 2);
  Send(firstLine);
  std::string frame = " ╔";
  for (int i = 0; i < 76; ++i) frame += "═";
  frame += "╗\r\n";
  EXPECT_EQ(host->sent, frame);
}

TEST_F(Utf8LineTest, ACharacterSplitAcrossReadsArrivesAsOneByte) {
  host->Arrive("\xc3");
  host->Arrive("\xa9\xe2\x82");
  host->Arrive("\xac\r");
  EXPECT_EQ(ReadAll(), "\x82?\r");
}

TEST_F(Utf8LineTest, OneByteReadsKeepTheByteABrokenSequenceMadeRoomFor) {
  host->Arrive("\xc3");
  host->Arrive("A");
  EXPECT_EQ(ReadAll(1), "?A");
}

TEST_F(Utf8LineTest, PassesTheLineItselfThrough) {
  host->carrier = false;
  EXPECT_FALSE(line->CarrierDetect());
  EXPECT_EQ(&line->Endpoint(), host) << "the host loop asks the endpoint itself";
  line->Flush();
  EXPECT_EQ(host->flushes, 1);
}

}  // namespace
}  // namespace pc

// A name in a sysop's listing or log: glyphs as their characters, control
// characters as "?".
TEST(ShownUtf8OfCp437, ShowsGlyphsAndTurnsControlCharactersIntoQuestionMarks) {
  EXPECT_EQ(pc::ShownUtf8OfCp437("Joe \x81" "ber"), "Joe \xC3\xBC" "ber");
  EXPECT_EQ(pc::ShownUtf8OfCp437("a\tb\x1b[2Jc\x7f"), "a?b?[2Jc?");
  EXPECT_EQ(pc::ShownUtf8OfCp437(""), "");
}
