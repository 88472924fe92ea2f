// A call from a board over rlogin on the test machine: the session built from
// the handshake and ZORHOST.CFG, each way a call is refused (the byte 1 and a
// reason, status 1, the sysop's note, nothing written), and node numbers.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "door/call_log.h"
#include "door/host_config.h"
#include "door/ip_address.h"
#include "door/rlogin_session.h"
#include "door/session.h"
#include "game/zorbella.h"
#include "pc/services/machine_settings.h"
#include "game/player_records.h"
#include "records/scorefile.h"
#include "support/door_fixture.h"
#include "support/file_locked_elsewhere.h"

namespace {

using namespace std::string_literals;

constexpr char kHostConfig[] =
    "; boards that may call\r\n"
    "ABC   -       30  Alpha Board\r\n"
    "\r\n"
    "SEC   s3cret  20  The Secret Board  \r\n"
    "NET   -       45  Net Board\r\n"
    "V6    -       45  Six Board\r\n"
    "ALLOW NET 192.0.2.0/24 198.51.100.7\r\n"
    "ALLOW v6 2001:db8::/32\r\n";

std::string Handshake(const std::string& client, const std::string& server, const std::string& terminal) {
  return "\0"s + client + "\0"s + server + "\0"s + terminal + "\0"s;
}

std::string Refusal(const std::string& reason) { return "\x01" + reason + "\r\n"; }

class RloginCall : public DoorFixture {
 protected:
  void SetUpDoor(const std::string& config = kHostConfig, const std::string& peer = "203.0.113.9") {
    machine.UseRloginLine(peer);
    if (!config.empty()) machine.WriteFile("ZORHOST.CFG", config);
    for (const char* name : {"ZORWELC", "INSTRUC"}) machine.WriteFile(name, "screen\r\n");
  }

  // Runs the door; true when it ended with the given status.
  bool RunEndsWith(int status) {
    bool ended = RunDoor([] { ZorbellaMain(); });
    return ended && machine.ExitStatus() == status;
  }

  bool NothingWritten() const {
    return !machine.FileExists("BOARDS") && !machine.FileExists("ZORSCORE.DAT") && !machine.FileExists("ZORBUL.TXT");
  }

  std::string Notes() const {
    std::string text;
    for (const std::string& note : machine.SysopNotes()) text += note + "\n";
    return text;
  }
};

TEST_F(RloginCall, ABoardsCallerPlaysUnderHisAliasWithTheBoardsTimeAndName) {
  SetUpDoor();
  machine.CallerTypes(Handshake("bob", "[abc]Joe  Dicer", "ansi-bbs/2400"));
  machine.CallerTypes(" ", 1);  // past the title panel
  machine.CallerTypes("q\r", 2);  // back to the board at the rules prompt
  ASSERT_TRUE(RunEndsWith(0));
  std::string sent = machine.CallerReceived();
  EXPECT_EQ(sent.substr(0, 1), "\0"s);
  EXPECT_NE(sent.find("Version 2.07"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[0;1;33m"), std::string::npos);  // ANSI colours
  EXPECT_NE(sent.find("\r\n\r\nReturning to Alpha Board.\r\n"), std::string::npos);
  const DoorSessionData& s = DoorSession;
  EXPECT_EQ(s.FullName, "Joe  Dicer");
  EXPECT_EQ(s.FirstName + " " + s.LastName, "Joe  Dicer");
  EXPECT_EQ(s.MinutesAllowed, 30);
  EXPECT_EQ(s.ConnectSpeed, 2400);
  EXPECT_EQ(s.AnsiMode, 1);
  EXPECT_EQ(s.PageLength, 24);
  EXPECT_EQ(s.NodeNumber, 1);
  EXPECT_EQ(s.BoardTag, "ABC");
  EXPECT_TRUE(machine.FileExists("BOARDS/ABC/ZORSCORE.DAT"));
  EXPECT_FALSE(machine.FileExists("ZORSCORE.DAT"));
  for (const std::string& note : machine.SysopNotes())  // this door has no screen files
    EXPECT_EQ(note.rfind("screen file ", 0), 0u) << note;
  EXPECT_EQ(machine.ServedConsoleNode(), 1);  // headless, its console served under its node
}

// A refused call leaves its line in the call log, with the reason and the peer's
// address but never the secret tried; the log is the only file written.
TEST_F(RloginCall, ARefusalIsLoggedWithThePeersAddress) {
  SetUpDoor();
  pc::SetMachineSettings({{"log", machine.Dir() + "/calls.log"}, {"wiring", "stdio,rlogin"}});
  machine.CallerTypes(Handshake("guess", "[SEC]Joe", "ansi"));
  bool refused = RunEndsWith(1);
  std::string log = machine.FileExists("calls.log") ? machine.ReadFile("calls.log") : "";
  pc::SetMachineSettings({});
  ResetCallLog();
  ASSERT_TRUE(refused);
  EXPECT_NE(log.find("\trefused\t-\t203.0.113.9\tAccess denied (\"[SEC]Joe\": wrong secret)\n"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("guess"), std::string::npos) << log;
  EXPECT_TRUE(NothingWritten());
}

TEST_F(RloginCall, ABoardsTop5ShowsOnlyItsOwnCallers) {
  SetUpDoor();
  std::filesystem::create_directories(machine.Dir() + "/BOARDS/ABC");
  PlayerRecord alice{FixedName("Alice Anders"), 3, 1, 0, 77};
  PlayerRecord other{FixedName("Drop File Caller"), 5, 0, 0, 99};
  machine.WriteFile("BOARDS/ABC/ZORSCORE.DAT", PlayerRecordBytes(alice));
  machine.WriteFile("ZORSCORE.DAT", PlayerRecordBytes(other));
  machine.CallerTypes(Handshake("bob", "[ABC]Joe", "ansi"));
  machine.CallerTypes(" ", 1);
  machine.CallerTypes("n\r", 2);  // no rules: the Top 5, then the board
  ASSERT_TRUE(RunEndsWith(0));    // the silent caller is sent back
  std::string sent = machine.CallerReceived();
  EXPECT_NE(sent.find("Alice Anders"), std::string::npos);
  EXPECT_EQ(sent.find("Drop File Caller"), std::string::npos);
  EXPECT_EQ(machine.ReadFile("ZORSCORE.DAT"), PlayerRecordBytes(other));
}

TEST_F(RloginCall, TheTerminalTypeAndSpeedChooseAnsiAndTheConnectSpeed) {
  struct Case {
    std::string terminal;
    int16_t ansi;
    int32_t speed;
  } cases[] = {{"xterm-256color/38400", 1, 38400}, {"dumb/9600", 0, 9600}, {"VT100", 1, 115200},
               {"", 0, 115200},                   {"screen.xterm/0", 1, 115200}};
  for (const Case& c : cases) {
    ResetProgramState();
    pc::TestMachine local;
    local.UseRloginLine("");
    local.WriteFile("ZORHOST.CFG", kHostConfig);
    local.CallerTypes(Handshake("x", "[ABC]Ann", c.terminal));
    local.CallerTypes("q\r", 2);
    ASSERT_TRUE(local.RunUntilEnd([] { ZorbellaMain(); })) << c.terminal;
    EXPECT_EQ(DoorSession.AnsiMode, c.ansi) << c.terminal;
    EXPECT_EQ(DoorSession.ConnectSpeed, c.speed) << c.terminal;
  }
}

TEST_F(RloginCall, EveryWayACallMayNotPlayIsRefusedWithNothingWritten) {
  struct Case {
    std::string bytes, peer, reason, noted;
  } cases[] = {
      {Handshake("bob", "[XYZ]Joe", "ansi"), "203.0.113.9", "Access denied", "no board XYZ"},
      {Handshake("guess", "[SEC]Joe", "ansi"), "203.0.113.9", "Access denied", "wrong secret"},
      {Handshake("", "[SEC]Joe", "ansi"), "203.0.113.9", "Access denied", "wrong secret"},
      {Handshake("bob", "[NET]Joe", "ansi"), "203.0.113.9", "Access denied", "address not allowed"},
      {Handshake("bob", "[NET]Joe", "ansi"), "", "Access denied", "address not allowed"},
      {Handshake("bob", "[V6]Joe", "ansi"), "2001:db9::1", "Access denied", "address not allowed"},
      {Handshake("bob", "Joe", "ansi"), "203.0.113.9", "Access denied", "no board LOCAL"},
      {Handshake("bob", "[ABC]", "ansi"), "203.0.113.9", "Access denied", "no [TAG]alias"},
      {Handshake("bob", "[TOOLONGTAG]Joe", "ansi"), "203.0.113.9", "Access denied", "no [TAG]alias"},
      {"bob\0[ABC]Joe\0ansi\0"s, "203.0.113.9", "Bad rlogin handshake.", "does not begin with a NUL"},
      {Handshake("bob", "[ABC]J\x01oe", "ansi"), "203.0.113.9", "Bad rlogin handshake.", "control character"},
      {"\0"s + std::string(600, 'x'), "203.0.113.9", "Bad rlogin handshake.", "longer than 512 bytes"},
      {"\0bob\0[ABC]Jo"s, "203.0.113.9", "No rlogin handshake within 10 seconds.", "within 10 seconds"},
      {Handshake("bob", "[ABC]" + std::string(26, 'J'), "ansi"), "203.0.113.9",
       "Your name is longer than 25 characters; please call with a shorter one.", "alias longer than 25"},
  };
  for (const Case& c : cases) {
    ResetProgramState();
    pc::TestMachine local;
    local.UseRloginLine(c.peer);
    local.WriteFile("ZORHOST.CFG", kHostConfig);
    local.CallerTypes(c.bytes);
    ASSERT_TRUE(local.RunUntilEnd([] { ZorbellaMain(); })) << c.noted;
    EXPECT_EQ(local.ExitStatus(), 1) << c.noted;
    EXPECT_EQ(local.CallerReceived(), Refusal(c.reason)) << c.noted;
    ASSERT_EQ(local.SysopNotes().size(), 1u) << c.noted;
    std::string note = local.SysopNotes()[0];
    EXPECT_NE(note.find(c.noted), std::string::npos) << note;
    EXPECT_NE(note.find("refused a call from " + (c.peer.empty() ? "an unknown address" : c.peer)),
              std::string::npos)
        << note;
    EXPECT_EQ(note.find("s3cret"), std::string::npos) << note;
    EXPECT_FALSE(local.FileExists("BOARDS")) << c.noted;
    EXPECT_FALSE(local.FileExists("ZORSCORE.DAT")) << c.noted;
  }
}

TEST_F(RloginCall, TheHandshakeIsAwaitedTenSecondsOnTheDoorsClock) {
  SetUpDoor();
  ASSERT_TRUE(RunEndsWith(1));
  EXPECT_GE(machine.Elapsed(), 10.0);
  EXPECT_LT(machine.Elapsed(), 12.0);
  EXPECT_EQ(machine.CallerReceived(), Refusal("No rlogin handshake within 10 seconds."));
}

TEST_F(RloginCall, ACallerWhoHangsUpBeforeTheHandshakeIsGoneWithNothingSent) {
  SetUpDoor();
  machine.SetCarrier(false, 2);
  ASSERT_TRUE(RunEndsWith(1));
  EXPECT_EQ(machine.CallerReceived(), "");
  EXPECT_NE(Notes().find("the connection closed"), std::string::npos) << Notes();
  EXPECT_TRUE(NothingWritten());
}

TEST_F(RloginCall, AClientThatSendsJunkAndHangsUpIsRefusedWithStatus1) {
  SetUpDoor();
  machine.CallerTypes("junk");
  machine.SetCarrier(false);
  ASSERT_TRUE(RunEndsWith(1));
  EXPECT_EQ(machine.CallerReceived(), "");
  EXPECT_NE(Notes().find("Bad rlogin handshake."), std::string::npos) << Notes();
  EXPECT_TRUE(NothingWritten());
}

TEST_F(RloginCall, AddressesWithinABoardsPrefixesAndTheSecretAreLetIn) {
  struct Case {
    std::string client, server, peer, board;
  } cases[] = {
      {"s3cret", "[sec]Joe", "203.0.113.9", "The Secret Board"},
      {"x", "[NET]Joe", "192.0.2.200", "Net Board"},
      {"x", "[NET]Joe", "198.51.100.7", "Net Board"},
      {"x", "[V6]Joe", "2001:db8:1::5", "Six Board"},
      {"x", "Joe", "203.0.113.9", "Local Board"},
      {"x", "[ABC]" + std::string(25, 'J'), "203.0.113.9", "Alpha Board"},  // as long as a record's name
  };
  for (const Case& c : cases) {
    ResetProgramState();
    pc::TestMachine local;
    local.UseRloginLine(c.peer);
    local.WriteFile("ZORHOST.CFG", std::string(kHostConfig) + "LOCAL - 5 Local Board\r\n");
    local.CallerTypes(Handshake(c.client, c.server, "ansi"));
    local.CallerTypes("q\r", 2);
    ASSERT_TRUE(local.RunUntilEnd([] { ZorbellaMain(); })) << c.server;
    EXPECT_EQ(local.ExitStatus(), 0) << c.server;
    EXPECT_EQ(local.CallerReceived().substr(0, 1), "\0"s) << c.server;
    EXPECT_EQ(DoorSession.BbsName, c.board);
  }
}

TEST_F(RloginCall, AMissingOrBadHostConfigurationRefusesEveryCallAndSaysWhy) {
  struct Case {
    std::string config, problem;
  } cases[] = {
      {"", "ZORHOST.CFG: cannot read ZORHOST.CFG"},
      {"ABC - 30\r\n", "ZORHOST.CFG: line 1: a board line is TAG SECRET MINUTES and the board's name"},
      {"ABC - 30 A\r\nabc - 30 B\r\n", "ZORHOST.CFG: line 2: board ABC is listed twice"},
      {"; x\r\nABC - none A\r\n", "ZORHOST.CFG: line 2: MINUTES of board ABC is no number from 1 to 32767"},
      {"ABC - 30 A\r\nNODES 0\r\n", "ZORHOST.CFG: line 2: NODES takes one number from 1 to 32767"},
      {"ABC - 30 A\r\nNODES 32768\r\n", "ZORHOST.CFG: line 2: NODES takes one number from 1 to 32767"},
      {"ALLOW ABC 10.0.0.1\r\nABC - 30 A\r\n", "ZORHOST.CFG: line 1: ALLOW names no board listed above it"},
      {"ABC - 30 A\r\nALLOW ABC 10.0.0.300\r\n",
       "ZORHOST.CFG: line 2: \"10.0.0.300\" is no IPv4 or IPv6 address or prefix"},
      {"A_B - 30 A\r\n", "ZORHOST.CFG: line 1: \"A_B\" is no tag (1 to 8 letters or digits)"},
      {"CHARSET ABC UTF-8\r\nABC - 30 A\r\n", "ZORHOST.CFG: line 1: CHARSET names no board listed above it"},
      {"ABC - 30 A\r\nCHARSET ABC latin1\r\n", "ZORHOST.CFG: line 2: CHARSET ABC takes CP437 or UTF-8"},
      {"ABC - 30 A\r\nCHARSET ABC\r\n", "ZORHOST.CFG: line 2: CHARSET ABC takes CP437 or UTF-8"},
  };
  for (const Case& c : cases) {
    ResetProgramState();
    pc::TestMachine local;
    local.UseRloginLine("");
    if (!c.config.empty()) local.WriteFile("ZORHOST.CFG", c.config);
    local.CallerTypes(Handshake("x", "[ABC]Joe", "ansi"));
    ASSERT_TRUE(local.RunUntilEnd([] { ZorbellaMain(); })) << c.problem;
    EXPECT_EQ(local.ExitStatus(), 1);
    EXPECT_EQ(local.CallerReceived(), Refusal("This door server is not set up; please call again later."));
    ASSERT_FALSE(local.SysopNotes().empty());
    EXPECT_EQ(local.SysopNotes()[0], c.problem);
    EXPECT_FALSE(local.FileExists("BOARDS"));
  }
}

// A board's callers speak UTF-8 when ZORHOST.CFG says so for the board, or when
// the handshake's terminal type says so for the call: the welcome screen's frame
// then reaches them as UTF-8 and never as its CP437 bytes. Others get CP437.
TEST_F(RloginCall, TheBoardOrTheTerminalTypeChoosesUtf8) {
  struct Case {
    std::string charsetLine, server, terminal;
    bool utf8;
  } cases[] = {
      {"CHARSET abc utf-8\r\n", "[ABC]Joe", "ansi/38400", true},
      {"", "[ABC]Joe", "ansi-utf8/38400", true},
      {"CHARSET ABC CP437\r\n", "[ABC]Joe", "xterm/38400", false},
      {"", "[ABC]Joe", "ansi/38400", false},
      {"CHARSET ABC UTF8\r\n", "[NET]Joe", "ansi/38400", false},
  };
  for (const Case& c : cases) {
    ResetProgramState();
    pc::TestMachine local;
    local.UseRloginLine("192.0.2.1");
    local.WriteFile("ZORHOST.CFG", std::string(kHostConfig) + c.charsetLine);
    local.WriteFile("ZORWELC", "\xc9\xcd\xcd\xbb ZORBELLA\r\n");
    local.WriteFile("ZORWELCG", "\xc9\xcd\xcd\xbb ZORBELLA\r\n");
    local.WriteFile("INSTRUC", "rules\r\n");
    local.CallerTypes(Handshake("x", c.server, c.terminal));
    local.CallerTypes(" ", 1);
    local.CallerTypes("q\r", 2);
    ASSERT_TRUE(local.RunUntilEnd([] { ZorbellaMain(); }));
    std::string received = local.CallerReceived();
    std::string what = c.charsetLine + c.server + " " + c.terminal;
    ASSERT_NE(received.find("Version 2.07"), std::string::npos) << what << ": " << received;
    EXPECT_EQ(received.find("\u2554\u2550\u2550\u2557 ZORBELLA") != std::string::npos, c.utf8) << what;
    EXPECT_EQ(received.find("\xc9\xcd\xcd\xbb") != std::string::npos, !c.utf8) << what;
  }
}

TEST_F(RloginCall, EachCallTakesTheLowestFreeNodeAndAFullServerRefuses) {
  SetUpDoor(std::string(kHostConfig) + "NODES 2\r\n");
  std::filesystem::create_directories(machine.Dir() + "/NODES");
  FileLockedElsewhere first(machine.Dir() + "/NODES/NODE1.LCK");
  ASSERT_TRUE(first.Locked());
  machine.CallerTypes(Handshake("bob", "[ABC]Joe", "ansi"));
  machine.CallerTypes("q\r", 2);
  ASSERT_TRUE(RunEndsWith(0));
  EXPECT_EQ(DoorSession.NodeNumber, 2);

  ResetProgramState();
  pc::TestMachine full;
  full.UseRloginLine("203.0.113.9");
  full.WriteFile("ZORHOST.CFG", std::string(kHostConfig) + "NODES 2\r\n");
  std::filesystem::create_directories(full.Dir() + "/NODES");
  FileLockedElsewhere one(full.Dir() + "/NODES/NODE1.LCK");
  FileLockedElsewhere two(full.Dir() + "/NODES/NODE2.LCK");
  ASSERT_TRUE(one.Locked() && two.Locked());
  full.CallerTypes(Handshake("bob", "[ABC]Joe", "ansi"));
  ASSERT_TRUE(full.RunUntilEnd([] { ZorbellaMain(); }));
  EXPECT_EQ(full.ExitStatus(), 1);
  EXPECT_EQ(full.CallerReceived(), Refusal("All nodes are busy; please call again later."));
  EXPECT_FALSE(full.FileExists("BOARDS"));
}

TEST_F(RloginCall, AServerOfTheMostNodesTakesCalls) {
  SetUpDoor(std::string(kHostConfig) + "NODES 32767\r\n");
  machine.CallerTypes(Handshake("bob", "[ABC]Joe", "ansi"));
  machine.CallerTypes("q\r", 2);
  ASSERT_TRUE(RunEndsWith(0));
  EXPECT_EQ(DoorSession.NodeNumber, 1);
}

// A node map as the door lays it out: a header (magic, boot id, slots set up,
// the slots' layout) and one 64-byte slot a node, those of claimedNodes holding
// a robust mutex locked by this very thread (a living owner the kernel never
// marks gone).
std::string NodeMap(const std::string& boot, uint32_t slots, std::vector<size_t> claimedNodes) {
  constexpr size_t kSlot = 64;
  std::string map((slots + 1) * kSlot, '\0');
  map.replace(0, 8, "ZORCLM01");
  map.replace(8, boot.size(), boot);
  uint32_t mutexSize = sizeof(pthread_mutex_t);
  map.replace(48, 4, reinterpret_cast<const char*>(&slots), 4);
  map.replace(52, 4, reinterpret_cast<const char*>(&mutexSize), 4);
  alignas(64) pthread_mutex_t owned;
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(&owned, &attr);
  pthread_mutex_lock(&owned);
  for (size_t n : claimedNodes) map.replace(n * kSlot, sizeof owned, reinterpret_cast<const char*>(&owned), sizeof owned);
  pthread_mutex_unlock(&owned);
  pthread_mutex_destroy(&owned);
  pthread_mutexattr_destroy(&attr);
  return map;
}

std::string ThisBoot() {
  std::ifstream bootFile("/proc/sys/kernel/random/boot_id");
  std::string boot;
  std::getline(bootFile, boot);
  return boot;
}

// The map as an earlier boot of the machine left it: node 1's slot still names
// an owner, the header another boot. The map is set up anew, so node 1 is
// taken, not skipped.
TEST_F(RloginCall, ANodeMapLeftFromAnEarlierBootHoldsNoNode) {
  SetUpDoor(std::string(kHostConfig) + "NODES 2\r\n");
  std::filesystem::create_directories(machine.Dir() + "/NODES");
  machine.WriteFile("NODES/NODES.MAP", NodeMap("earlier-boot", 2, {1}));
  machine.CallerTypes(Handshake("bob", "[ABC]Joe", "ansi"));
  machine.CallerTypes("q\r", 2);
  ASSERT_TRUE(RunEndsWith(0));
  EXPECT_EQ(DoorSession.NodeNumber, 1);
}

// A map of this boot that claims every node for a living owner while no lock
// file is held: the claims are only a hint, so the call is not refused but
// takes node 1 by its lock file.
TEST_F(RloginCall, ANodeMapClaimingEveryNodeLeavesTheLockFilesTheLastWord) {
  SetUpDoor(std::string(kHostConfig) + "NODES 2\r\n");
  std::filesystem::create_directories(machine.Dir() + "/NODES");
  std::string boot = ThisBoot();
  ASSERT_FALSE(boot.empty());
  machine.WriteFile("NODES/NODES.MAP", NodeMap(boot, 2, {1, 2}));
  machine.CallerTypes(Handshake("bob", "[ABC]Joe", "ansi"));
  machine.CallerTypes("q\r", 2);
  ASSERT_TRUE(RunEndsWith(0));
  EXPECT_EQ(DoorSession.NodeNumber, 1);
}

TEST(ServerUser, NamesTheBoardAndTheAlias) {
  struct Case {
    std::string name;
    bool ok;
    std::string tag, alias;
  } cases[] = {
      {"[ABC]Joe", true, "ABC", "Joe"},     {"[a1]Joe Q", true, "a1", "Joe Q"}, {"Joe", true, "LOCAL", "Joe"},
      {"[12345678]x", true, "12345678", "x"}, {"[123456789]x", false, "", ""},  {"[]x", false, "", ""},
      {"[AB", false, "", ""},               {"[A-B]x", false, "", ""},        {"", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string tag, alias;
    EXPECT_EQ(SplitServerUser(c.name, tag, alias), c.ok) << c.name;
    if (!c.ok) continue;
    EXPECT_EQ(tag, c.tag);
    EXPECT_EQ(alias, c.alias);
  }
}

TEST(Utf8Terminal, ATypeNamingUtf8SpeaksIt) {
  for (const char* yes : {"ansi-utf8", "xterm-UTF-8", "UTF8", "utf-8"}) EXPECT_TRUE(IsUtf8Terminal(yes)) << yes;
  for (const char* no : {"", "ansi", "xterm", "xterm-256color", "syncterm", "utf"})
    EXPECT_FALSE(IsUtf8Terminal(no)) << no;
}

TEST(AnsiTerminal, TheListedTypesTakeAnsi) {
  for (const char* yes : {"ansi", "ANSI-BBS", "pc-ansi", "xterm", "xterm-256color", "vt100", "vt102", "vt220",
                          "linux", "screen", "screen-256color", "tmux-256color", "syncterm", "ansi-utf8", "UTF-8", "unknown", "cterm"})
    EXPECT_TRUE(IsAnsiTerminal(yes)) << yes;
  for (const char* no : {"", "dumb", "vt52", "tty", "ansi2", "rxvt"}) EXPECT_EQ(IsAnsiTerminal(no), false) << no;
}

TEST(IpPrefix, MatchesAddressesOfItsFamilyWithinItsBits) {
  struct Case {
    std::string address, prefix;
    bool in;
  } cases[] = {
      {"192.0.2.7", "192.0.2.7", true},          {"192.0.2.8", "192.0.2.7", false},
      {"192.0.2.8", "192.0.2.0/24", true},       {"192.0.3.8", "192.0.2.0/24", false},
      {"10.1.2.3", "0.0.0.0/0", true},           {"2001:db8::1", "2001:db8::/32", true},
      {"2001:db9::1", "2001:db8::/32", false},   {"::1", "::1", true},
      {"::ffff:192.0.2.7", "192.0.2.0/24", true}, {"192.0.2.7", "::/0", false},
      {"2001:db8:0:0:0:0:0:1", "2001:db8::1/128", true}, {"fe80::1:2", "fe80::/10", true},
  };
  for (const Case& c : cases) {
    IpAddress address;
    IpPrefix prefix;
    ASSERT_TRUE(ReadIpAddress(c.address, address)) << c.address;
    ASSERT_TRUE(ReadIpPrefix(c.prefix, prefix)) << c.prefix;
    EXPECT_EQ(InPrefix(address, prefix), c.in) << c.address << " in " << c.prefix;
  }
  for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.4/33", "1::2::3", "2001:db8::/129",
                          "12345::", "1:2:3:4:5:6:7:8:9", "x.y.z.w", "1.2.3.4/"}) {
    IpPrefix prefix;
    EXPECT_FALSE(ReadIpPrefix(bad, prefix)) << bad;
  }
}

}  // namespace
