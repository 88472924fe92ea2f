// The telnet protocol on its own (bytes in, bytes out) and as a line layer over
// a fake host line: negotiation, commands and subnegotiations kept from the
// door, line ends, 0xFF both ways, any split of the bytes between reads.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pc/shapers/line_options.h"
#include "pc/shapers/telnet_protocol.h"
#include "support/fake_line.h"

namespace pc {
namespace {

using namespace telnet;

// Telnet bytes written by name, so the scripts read like the protocol.
const std::string IAC = "\xff";
const std::string WILL = "\xff\xfb";
const std::string WONT = "\xff\xfc";
const std::string DO = "\xff\xfd";
const std::string DONT = "\xff\xfe";
const std::string SB = "\xff\xfa";
const std::string SE = "\xff\xf0";
const std::string BINARY(1, '\x00');
const std::string ECHO = "\x01";
const std::string SGA = "\x03";
const std::string TTYPE = "\x18";
const std::string NAWS = "\x1f";

const std::string kOpening = WILL + ECHO + WILL + SGA + DO + SGA + WILL + BINARY + DO + BINARY;
// A client that agrees to everything offered, as the Debian telnet client does.
const std::string kAgreement = DO + ECHO + DO + SGA + WILL + SGA + DO + BINARY + WILL + BINARY;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Text(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

struct Decoded {
  std::string toDoor;
  std::string toClient;
};

// Feeds the pieces one after another to one protocol that has sent its opening.
Decoded Feed(TelnetProtocol& protocol, const std::vector<std::string>& pieces) {
  std::vector<uint8_t> toDoor, toClient;
  for (const std::string& piece : pieces) {
    std::vector<uint8_t> bytes = Bytes(piece);
    protocol.Receive(bytes.data(), static_cast<int>(bytes.size()), toDoor, toClient);
  }
  return {Text(toDoor), Text(toClient)};
}

Decoded FeedAfterOpening(const std::vector<std::string>& pieces) {
  TelnetProtocol protocol;
  protocol.Opening();
  return Feed(protocol, pieces);
}

TEST(TelnetProtocol, OpensWithCharacterModeAndBinaryBothWays) {
  TelnetProtocol protocol;
  EXPECT_EQ(Text(protocol.Opening()), kOpening);
}

TEST(TelnetProtocol, AcceptsTheClientsAgreementWithoutAnsweringIt) {
  TelnetProtocol protocol;
  protocol.Opening();
  Decoded d = Feed(protocol, {kAgreement + "y"});
  EXPECT_EQ(d.toDoor, "y");
  EXPECT_EQ(d.toClient, "");
  for (uint8_t option : {kEcho, kSuppressGoAhead, kBinary}) EXPECT_TRUE(protocol.WeDo(option)) << int(option);
  for (uint8_t option : {kSuppressGoAhead, kBinary}) EXPECT_TRUE(protocol.TheyDo(option)) << int(option);
  EXPECT_FALSE(protocol.TheyDo(kEcho));

  // Asked again for what is in effect: still no answer, so nothing can loop.
  EXPECT_EQ(Feed(protocol, {kAgreement}).toClient, "");
}

struct Case {
  const char* what;
  std::string in;
  std::string toDoor;
  std::string toClient;
};

TEST(TelnetProtocol, AnswersAndStripsByTable) {
  const Case cases[] = {
      {"plain keys", "abc", "abc", ""},
      {"IAC IAC is one 0xFF", "a" + IAC + IAC + "b", "a\xff" "b", ""},
      {"NOP, DM, BRK, IP, AO, AYT, EC, EL, GA, EOR stripped",
       "a\xff\xf1\xff\xf2\xff\xf3\xff\xf4\xff\xf5\xff\xf6\xff\xf7\xff\xf8\xff\xf9\xff\xef" "b", "ab", ""},
      {"a stray SE is dropped", SE + "x", "x", ""},
      {"CR NUL is CR", std::string("1\r\0" "2", 4), "1\r2", ""},
      {"CR LF is CR", "1\r\n2", "1\r2", ""},
      {"a lone CR stays", "1\r2", "1\r2", ""},
      {"CR CR LF is two CRs", "\r\r\n", "\r\r", ""},
      {"a bare LF is Enter (a client in line mode)", "\n", "\r", ""},
      {"each bare LF is one Enter", "y\nn\n\n", "y\rn\r\r", ""},
      {"a NUL without CR passes", std::string("\0", 1), std::string("\0", 1), ""},
      {"CR, a command, then LF", "\r\xff\xf1\n", "\r", ""},
      {"NAWS window size", SB + NAWS + std::string("\x00\x50\x00\x18", 4) + SE + "y", "y", ""},
      {"the NAWS that answered C", SB + NAWS + std::string("\x00\x43\x00\x18", 4) + SE + "y", "y", ""},
      {"NAWS with an escaped 255", SB + NAWS + std::string("\x00", 1) + IAC + IAC + std::string("\x00\x18", 2) + SE + "y", "y", ""},
      {"TTYPE IS", SB + TTYPE + std::string("\x00", 1) + "XTERM" + SE + "k", "k", ""},
      {"a broken SB ends at the next command", SB + NAWS + "\x01\x02" + WILL + NAWS + "z", "z", DONT + NAWS},
      {"unknown WILL is refused with DONT", WILL + NAWS + WILL + TTYPE, "", DONT + NAWS + DONT + TTYPE},
      {"unknown DO is refused with WONT", DO + TTYPE + DO + "\x05", "", WONT + TTYPE + WONT + "\x05"},
      {"the client may not echo", WILL + ECHO, "", DONT + ECHO},
      {"WONT and DONT of what is off say nothing", WONT + NAWS + DONT + TTYPE, "", ""},
      {"refusals of our offers are taken quietly", DONT + ECHO + WONT + SGA + DONT + BINARY + WONT + BINARY, "", ""},
      {"echo switched off after agreeing", DO + ECHO + DONT + ECHO, "", WONT + ECHO},
      {"echo asked for again after it was switched off", DO + ECHO + DONT + ECHO + DO + ECHO, "", WONT + ECHO + WILL + ECHO},
      {"the client stops binary after agreeing", WILL + BINARY + WONT + BINARY, "", DONT + BINARY},
  };
  for (const Case& c : cases) {
    Decoded d = FeedAfterOpening({c.in});
    EXPECT_EQ(d.toDoor, c.toDoor) << c.what;
    EXPECT_EQ(d.toClient, c.toClient) << c.what;
  }
}

// A session's worth of client bytes: agreement, NAWS, TTYPE, commands, Enter
// in each form, escaped 0xFF, keys.
std::string ClientSession() {
  return kAgreement + WILL + NAWS + "y" + SB + NAWS + std::string("\x00\x50\x00\x18", 4) + SE + "\r" +
         std::string("\0", 1) + "n\r\n" + IAC + "\xf1" + DO + TTYPE + "q" + IAC + IAC + "\r" + SB + TTYPE +
         std::string("\x00", 1) + "ANSI" + SE + "\r" + "x";
}

TEST(TelnetProtocol, EverySplitOfTheBytesDecodesAlike) {
  std::string session = ClientSession();
  Decoded whole = FeedAfterOpening({session});
  EXPECT_EQ(whole.toDoor, "y\rn\rq\xff\r\rx");
  EXPECT_EQ(whole.toClient, DONT + NAWS + WONT + TTYPE);
  for (size_t cut = 1; cut < session.size(); ++cut) {
    Decoded split = FeedAfterOpening({session.substr(0, cut), session.substr(cut)});
    EXPECT_EQ(split.toDoor, whole.toDoor) << "cut at " << cut;
    EXPECT_EQ(split.toClient, whole.toClient) << "cut at " << cut;
  }
  std::vector<std::string> oneByOne;
  for (char c : session) oneByOne.emplace_back(1, c);
  Decoded bytewise = FeedAfterOpening(oneByOne);
  EXPECT_EQ(bytewise.toDoor, whole.toDoor);
  EXPECT_EQ(bytewise.toClient, whole.toClient);
}

TEST(TelnetProtocol, AnEndlessSubnegotiationIsGivenUpAfterItsCap) {
  std::string body(kMaxSubnegotiation, 'x');
  EXPECT_EQ(FeedAfterOpening({SB + TTYPE, body.substr(1), SE + "k"}).toDoor, "k");
  // One byte more and it is broken: what follows is the caller's again.
  EXPECT_EQ(FeedAfterOpening({SB + TTYPE + body, "ok"}).toDoor, "ok");
  // A megabyte of it keeps nothing: past the cap its bytes are the caller's.
  size_t megabyte = 1 << 20;
  Decoded flood = FeedAfterOpening({SB + TTYPE + std::string(megabyte, '\x01')});
  EXPECT_EQ(flood.toDoor.size(), megabyte + 1 - (kMaxSubnegotiation + 1));
}

TEST(TelnetProtocol, RandomBytesNeverGiveTheDoorMoreThanCameOrTheClientAFlood) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255), biased(0, 3);
  TelnetProtocol protocol;
  protocol.Opening();
  std::vector<uint8_t> toDoor, toClient, input;
  for (int i = 0; i < 200000; ++i) {
    // Every fourth byte an IAC, so commands and negotiation are frequent.
    input.push_back(biased(random) == 0 ? kIac : static_cast<uint8_t>(byte(random)));
  }
  for (size_t at = 0; at < input.size(); at += 37) {
    int n = static_cast<int>(std::min<size_t>(37, input.size() - at));
    protocol.Receive(input.data() + at, n, toDoor, toClient);
  }
  EXPECT_LE(toDoor.size(), input.size());
  EXPECT_LE(toClient.size(), input.size());
}

TEST(TelnetProtocol, EscapeDoublesOnly255) {
  std::vector<uint8_t> out;
  for (uint8_t b : {0x41, 0xFF, 0x00, 0xFE, 0x0D}) TelnetProtocol::Escape(b, out);
  EXPECT_EQ(Text(out), std::string("A\xff\xff\x00\xfe\r", 6));
}

// The shaper stacked on a fake endpoint.
class TelnetLineTest : public ::testing::Test {
 protected:
  TelnetLineTest() {
    auto fake = std::make_unique<FakeLine>();
    host = fake.get();
    line = WrapLine(std::move(fake), LineOptions{{"telnet"}});
  }

  // Reads until the host line is drained, max bytes at a time.
  std::string ReadAll(int max = 16) {
    std::string got;
    for (int round = 0; round < 1000 && !(host->Drained() && !line->HoldsInput()); ++round) {
      uint8_t buffer[64];
      int n = line->ReadAvailable(buffer, max);
      got.append(reinterpret_cast<char*>(buffer), n);
    }
    return got;
  }

  FakeLine* host = nullptr;
  std::unique_ptr<LineStack> line;
};

TEST_F(TelnetLineTest, SendsTheOpeningAtOnceAndPushesItOut) {
  EXPECT_EQ(host->sent, kOpening);
  EXPECT_EQ(host->unflushed, "");
}

TEST_F(TelnetLineTest, ResizesAndNegotiationSplitAcrossReadsNeverReachTheDoor) {
  host->Arrive(kAgreement.substr(0, 4));
  host->Arrive(kAgreement.substr(4) + WILL);
  host->Arrive(NAWS + SB);
  host->Arrive(NAWS + std::string("\x00\x43", 2));
  host->Arrive(std::string("\x00\x18", 2) + IAC);
  host->Arrive("\xf0" "c\r");
  host->Arrive(std::string("\0", 1));
  EXPECT_EQ(ReadAll(), "c\r");
  EXPECT_EQ(host->sent, kOpening + DONT + NAWS);
  EXPECT_EQ(host->unflushed, "") << "the refusal went out while the door only read";
}

TEST_F(TelnetLineTest, OneByteReadsLoseNothing) {
  host->Arrive("ab" + IAC + IAC + "\r\ncd");
  EXPECT_EQ(ReadAll(1), "ab\xff\rcd");
}

TEST_F(TelnetLineTest, RepliesGoOutBetweenTheDoorsBytesInOrder) {
  line->Write('a');
  line->Write(0xFF);
  host->Arrive(DO + TTYPE);
  ReadAll();
  line->Write('b');
  EXPECT_EQ(host->sent, kOpening + "a\xff\xff" + WONT + TTYPE + "b");
}

TEST_F(TelnetLineTest, PassesTheLineItselfThrough) {
  host->carrier = false;
  host->clearToSend = false;
  EXPECT_FALSE(line->CarrierDetect());
  EXPECT_FALSE(line->ClearToSend());
  EXPECT_EQ(&line->Endpoint(), host) << "the host loop asks the endpoint itself";
  line->SetSpeed(57600);
  EXPECT_EQ(host->speed, 57600);
  line->SetModemControl(true, true);
  EXPECT_TRUE(host->dtrOn && host->rtsOn);
  int before = host->flushes;
  line->Flush();
  EXPECT_EQ(host->flushes, before + 1);
  line->Release();
  EXPECT_EQ(host->releases, 1);
}

}  // namespace
}  // namespace pc
