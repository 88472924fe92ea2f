// zorbella league, run as sysops run it: a hub and three boards whose boxes are
// joined directly (binkd's part is tested with binkd itself beside this).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "door_calls.h"
#include "league_nodes.h"
#include "league/league_config.h"
#include "league/snapshot.h"
#include "league/packet_text.h"
#include "support/readme_blocks.h"
#include "support/text_files.h"

namespace {

namespace fs = std::filesystem;

// A directory that does not exist counts as 0, so a test can ask about a box or LEAGUE/bad before
// anything has created it. Only regular files directly inside are counted, and subdirectories are
// not entered.
size_t FilesIn(const std::string& dir) {
  if (!fs::exists(dir)) return 0;
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) count += entry.is_regular_file() ? 1 : 0;
  return count;
}

// Returns the first regular file the iterator yields, in no specified order, so the result means
// something only where exactly one file waits. An empty directory gives "", and a missing one
// throws, unlike FilesIn.
std::string OnlyFileIn(const std::string& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) return entry.path().string();
  return "";
}

// Each test starts with a hub and three boards that have score files but have sent nothing yet, so
// a board's first send is epoch 1 sequence 1. The tests then drive send, relay and toss either
// through nodes.Round() or one at a time, where a packet has to be altered or held back between
// the steps.
class League : public ::testing::Test {
 protected:
  League() : nodes({"ALPHA", "BETA", "GAMMA"}) {
    // JOHN DOE plays on two boards with different counts, so the league must keep him as two
    // players, told apart by the board's tag, and not add them up.
    WriteText(nodes.Board("ALPHA") + "/ZORSCORE.DAT", ScoreRecord("JOHN DOE", 3, 1, 0, 250));
    WriteText(nodes.Board("BETA") + "/ZORSCORE.DAT",
              ScoreRecord("JOHN DOE", 5, 0, 0, 400) + ScoreRecord("MARY", 1, 1, 1, 120));
    // GAMMA has an empty score file, and so covers a board without players: it still sends a
    // snapshot, which the file count in DELTA's inbox below includes.
    WriteText(nodes.Board("GAMMA") + "/ZORSCORE.DAT", "");
  }
  LeagueNodes nodes;
};

TEST_F(League, KeygenWritesAPrivateKeyOnceAndSendRefusesAReadableOne) {
  std::string key = nodes.Board("ALPHA") + "/ZORLEAG.KEY";
  struct stat status {};
  // The fixture has already made the key, so the keygen run below is the second one and must leave
  // the file alone.
  ASSERT_EQ(stat(key.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  PipedRun again = nodes.League(nodes.Board("ALPHA"), {"keygen"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("ZORLEAG.KEY: already there"), std::string::npos) << again.err;
  // Group read alone is enough for send to refuse. This comes after the 0600 check because it
  // changes the file that check looks at.
  chmod(key.c_str(), 0640);
  PipedRun send = nodes.League(nodes.Board("ALPHA"), {"send"});
  EXPECT_EQ(send.status, 1);
  EXPECT_NE(send.err.find("ZORLEAG.KEY: group or others may read it"), std::string::npos) << send.err;
}

TEST_F(League, EveryNodeEndsWithOneLeagueAndTheSameBulletins) {
  nodes.Round();
  std::string digest = nodes.Digest(nodes.Hub());
  for (const std::string& tag : nodes.tags) EXPECT_EQ(nodes.Digest(nodes.Board(tag)), digest) << tag;
  std::string bulletin = ReadText(nodes.Board("ALPHA") + "/ZORLEAG.TXT");
  // Rank 1 goes to the 400 points from BETA, ahead of ALPHA's 250. Five won and none lost give
  // 1.000. The spacing is part of the match, so a changed column width fails here.
  EXPECT_NE(bulletin.find("  1  JOHN DOE@BETA                5       0      0   1.000      400\r\n"), std::string::npos)
      << bulletin;
  EXPECT_NE(bulletin.find("  2  JOHN DOE@ALPHA"), std::string::npos) << bulletin;
  for (std::string tag : {"BETA", "GAMMA"}) {
    EXPECT_EQ(ReadText(nodes.Board(tag) + "/ZORLEAG.TXT"), bulletin) << tag;
    EXPECT_EQ(ReadText(nodes.Board(tag) + "/ZORLEAG.ANS"), ReadText(nodes.Board("ALPHA") + "/ZORLEAG.ANS")) << tag;
  }
  PipedRun status = nodes.League(nodes.Board("GAMMA"), {"status"});
  EXPECT_EQ(status.status, 0);
  // The columns after the tag are epoch, sequence and number of players: BETA's first snapshot,
  // with its two players.
  EXPECT_NE(status.out.find("BETA         1        1       2 "), std::string::npos) << status.out;
}

// The league's bulletins say whose they are where a board's carry the game's
// name: the league's id in the middle of the same 70-column banner.
TEST_F(League, TheLeaguesBulletinsCarryTheLeaguesNameInTheirBanner) {
  nodes.Round();
  std::string bar(23, '-');
  // rfind with position 0 can match only at the very start, so a result of 0 means the bulletin
  // begins with this text.
  EXPECT_EQ(ReadText(nodes.Board("ALPHA") + "/ZORLEAG.TXT").rfind("\x0c\r\n     " + bar + " ZORLEAGUE-2027 league " + bar + "\r\n\r\n", 0),
            0u);
  // The banner's right side mirrors the left. Reversing the bytes is enough because each shade is
  // a single byte in the PC character set.
  std::string left = std::string(7, '\xb0') + std::string(7, '\xb1') + std::string(7, '\xb2');
  std::string right(left.rbegin(), left.rend());
  EXPECT_EQ(ReadText(nodes.Board("ALPHA") + "/ZORLEAG.ANS")
                .rfind("\x1b[2J     \x1b[0;1;31m" + left + "\x1b[0;1;36m ZORLEAGUE-2027 league \x1b[0;1;31m" + right + "\r\n", 0),
            0u);
}

TEST_F(League, OnlyTheNewestUnsentSnapshotWaitsInTheOutbox) {
  // Nothing collects the outbox between the sends, so each send must replace the packet before it.
  // The name is tag, epoch and sequence: the third send leaves ALPHA-1-3.zlp, which also shows
  // that unchanged records still raise the sequence.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(nodes.League(nodes.Board("ALPHA"), {"send"}).status, 0);
  EXPECT_EQ(FilesIn(nodes.Outbox("ALPHA")), 1u);
  EXPECT_EQ(fs::path(OnlyFileIn(nodes.Outbox("ALPHA"))).filename(), "ALPHA-1-3.zlp");
}

TEST_F(League, APacketDeliveredThreeTimesChangesNothing) {
  nodes.Round();
  std::string digest = nodes.Digest(nodes.Board("ALPHA"));
  // The round used up sequence 1, so this packet is sequence 2. It is written straight into
  // ALPHA's inbox under three names, the numbered endings being those of repeated deliveries; toss
  // must take those in as well.
  ASSERT_EQ(nodes.League(nodes.Board("BETA"), {"send"}).status, 0);
  std::string packet = ReadText(OnlyFileIn(nodes.Outbox("BETA")));
  for (const char* name : {"/BETA-1-2.zlp", "/BETA-1-2.zlp.1", "/BETA-1-2.zlp.2"})
    WriteText(nodes.Inbox("ALPHA") + name, packet);
  PipedRun toss = nodes.League(nodes.Board("ALPHA"), {"toss"});
  // A repeat is not an error: toss ends with 0 and empties the inbox, whereas a refused packet
  // makes it end with 1.
  EXPECT_EQ(toss.status, 0) << toss.err;
  EXPECT_EQ(FilesIn(nodes.Inbox("ALPHA")), 0u);
  std::string log = ReadText(nodes.Board("ALPHA") + "/league.log");
  EXPECT_NE(log.find("league-merged\t-\t-\t" + nodes.Inbox("ALPHA") + "/BETA-1-2.zlp\n"), std::string::npos) << log;
  EXPECT_NE(log.find("league-unchanged\t-\t-\t" + nodes.Inbox("ALPHA") + "/BETA-1-2.zlp.1: epoch 1 sequence 2 is not newer"),
            std::string::npos)
      << log;
  // BETA's records are the same as in sequence 1, so the digest covers more than the players'
  // counts.
  EXPECT_NE(nodes.Digest(nodes.Board("ALPHA")), digest);  // the new one counted once
}

TEST_F(League, AForgedPacketIsRefusedMovedToBadAndLogged) {
  nodes.Round();
  std::string digest = nodes.Digest(nodes.Board("ALPHA"));
  ASSERT_EQ(nodes.League(nodes.Board("BETA"), {"send"}).status, 0);
  std::string packet = ReadText(OnlyFileIn(nodes.Outbox("BETA")));
  // Both texts are 13 characters long, so only the numbers change and the old signature no longer
  // fits. If the row were missing, find would return npos and replace would throw, so the test
  // cannot pass with an unaltered packet.
  packet.replace(packet.find("row 5 0 0 400"), 13, "row 9 0 0 999");
  WriteText(nodes.Inbox("ALPHA") + "/BETA-1-2.zlp", packet);
  PipedRun toss = nodes.League(nodes.Board("ALPHA"), {"toss"});
  EXPECT_EQ(toss.status, 1);
  EXPECT_NE(toss.err.find("BETA-1-2.zlp refused: bad signature"), std::string::npos) << toss.err;
  EXPECT_EQ(FilesIn(nodes.Board("ALPHA") + "/LEAGUE/bad"), 1u);
  EXPECT_NE(ReadText(nodes.Board("ALPHA") + "/league.log").find("\tALPHA\tleague-refused\t"), std::string::npos);
  EXPECT_EQ(nodes.Digest(nodes.Board("ALPHA")), digest);
}

TEST_F(League, RecordsGoingBackwardsStartANewEpochEverywhere) {
  nodes.Round();
  // JOHN DOE disappears from BETA's file while MARY stays as she was. A lost record makes BETA's
  // own send open epoch 2, but the sequence runs on from 1 to 2 instead of starting again, and one
  // player is left.
  WriteText(nodes.Board("BETA") + "/ZORSCORE.DAT", ScoreRecord("MARY", 1, 1, 1, 120));
  nodes.Round();
  PipedRun status = nodes.League(nodes.Board("ALPHA"), {"status"});
  EXPECT_NE(status.out.find("BETA         2        2       1 "), std::string::npos) << status.out;
  EXPECT_EQ(nodes.Digest(nodes.Board("ALPHA")), nodes.Digest(nodes.Board("GAMMA")));
}

TEST_F(League, ASuspendedBoardIsHiddenEverywhere) {
  nodes.Round();
  ASSERT_EQ(nodes.League(nodes.Hub(), {"registry", "suspend", "BETA"}).status, 0);
  // The suspension reaches the boards only through a newly signed registry, which becomes number
  // 2. BETA has not tossed it yet, so its send still succeeds and the refusal has to come from the
  // hub.
  ASSERT_EQ(nodes.League(nodes.Hub(), {"registry", "sign"}).status, 0);
  ASSERT_EQ(nodes.League(nodes.Board("BETA"), {"send"}).status, 0);
  PipedRun relay = nodes.League(nodes.Hub(), {"relay"});
  // The relay ends with 1 because it refused BETA's packet, yet it still delivers the new
  // registry, as ALPHA's status shows below.
  EXPECT_EQ(relay.status, 1);
  EXPECT_NE(relay.err.find("refused: board BETA is suspended"), std::string::npos) << relay.err;
  ASSERT_EQ(nodes.League(nodes.Board("ALPHA"), {"toss"}).status, 0);
  PipedRun status = nodes.League(nodes.Board("ALPHA"), {"status"});
  EXPECT_NE(status.out.find("registry 2"), std::string::npos) << status.out;
  EXPECT_NE(status.out.find(" suspended\n"), std::string::npos) << status.out;
  EXPECT_EQ(ReadText(nodes.Board("ALPHA") + "/ZORLEAG.TXT").find("@BETA"), std::string::npos);
}

// A board that joins after another was quarantined is given the quarantined
// board's last good snapshot before the quarantined one, so it hides the board
// as the others do instead of showing the counts that went down.
TEST_F(League, ABoardJoiningLaterHidesAQuarantinedBoardAsTheOthersDo) {
  nodes.Round();
  league::Snapshot next;
  std::string why;
  ASSERT_TRUE(league::ReadSnapshot(ReadText(nodes.Board("ALPHA") + "/LEAGUE/OWN.ZLP"), next, why)) << why;
  // The snapshot keeps epoch 1, moves to sequence 2 and lowers the first player's wins from 3 to
  // 2. BETA's own send would answer a lost record with a new epoch, so this packet is built by
  // hand.
  next.sequence += 1;
  next.rows[0].won -= 1;  // within the epoch: a count going down
  std::string key = ReadText(nodes.Board("ALPHA") + "/ZORLEAG.KEY");
  // The 7 skips "secret " itself, and the 128 hex digits after it are 64 bytes. Signing with
  // ALPHA's real key gives a valid signature, so the count that went down is what is tested.
  auto secret = league::BytesOfHex(key.substr(key.find("secret ") + 7, 128));
  ASSERT_TRUE(secret.has_value()) << key;
  WriteText(nodes.Outbox("ALPHA") + "/ALPHA-1-2.zlp", league::SnapshotText(next, *secret));
  // Quarantine is not refusal: the relay ends with 0 and passes the snapshot on, so that other
  // nodes can reach the same verdict. BETA tosses it next to serve as the node DELTA is compared
  // with.
  ASSERT_EQ(nodes.League(nodes.Hub(), {"relay"}).status, 0);
  ASSERT_EQ(nodes.League(nodes.Board("BETA"), {"toss"}).status, 0);
  nodes.AddBoard("DELTA", "2:250/9");
  ASSERT_EQ(nodes.League(nodes.Hub(), {"registry", "sign"}).status, 0);
  ASSERT_EQ(nodes.League(nodes.Hub(), {"relay"}).status, 0);
  EXPECT_EQ(FilesIn(nodes.Inbox("DELTA")), 5u);  // the registry, BETA, GAMMA, ALPHA's last good and its latest
  PipedRun toss = nodes.League(nodes.Board("DELTA"), {"toss"});
  ASSERT_EQ(toss.status, 0) << toss.err;
  PipedRun status = nodes.League(nodes.Board("DELTA"), {"status"});
  // Status shows the quarantined snapshot's sequence 2, not that of the last good one. Player 1 in
  // the reason is rows[0], counted from one.
  EXPECT_NE(status.out.find("ALPHA        1        2       1 "), std::string::npos) << status.out;
  EXPECT_NE(status.out.find("quarantined: player 1 has a count that went down within epoch 1"), std::string::npos)
      << status.out;
  EXPECT_EQ(nodes.Digest(nodes.Board("DELTA")), nodes.Digest(nodes.Board("BETA")));
  EXPECT_EQ(nodes.Digest(nodes.Hub()), nodes.Digest(nodes.Board("BETA")));
  EXPECT_EQ(ReadText(nodes.Board("DELTA") + "/ZORLEAG.TXT").find("@ALPHA"), std::string::npos);
}

TEST_F(League, ErrorsNameTheFileAndTheCause) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  // GAMMA's and BETA's settings are spoiled while the hub's stay whole, so the cases run at the
  // hub fail for their arguments alone. Those end with status 2, and a missing or unreadable
  // settings file with 1.
  fs::remove(nodes.Board("GAMMA") + "/ZORLEAG.CFG");
  WriteText(nodes.Board("BETA") + "/ZORLEAG.CFG", "LEAGUE X\nSPEED 9\n");
  const Case cases[] = {
      {{"frobnicate"}, 2, "unknown command \"frobnicate\""},
      {{"send", "extra"}, 2, "send takes no arguments"},
      {{"registry", "add", "BAD TAG", "00", "1:2/3"}, 2, "a board tag is 1 to 8 letters or digits"},
  };
  for (const Case& c : cases) {
    PipedRun run = nodes.League(nodes.Hub(), c.args);
    EXPECT_EQ(run.status, c.status) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  PipedRun missing = nodes.League(nodes.Board("GAMMA"), {"toss"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("GAMMA/ZORLEAG.CFG: No such file or directory"), std::string::npos) << missing.err;
  PipedRun wrong = nodes.League(nodes.Board("BETA"), {"status"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("BETA/ZORLEAG.CFG: line 2: unknown setting SPEED"), std::string::npos) << wrong.err;
}

}  // namespace

namespace {

// The README's ZORLEAG.CFG is one the door and the tools read as it stands.
TEST(LeagueReadme, TheExampleZorleagCfgReads) {
  std::vector<std::string> lines = ReadmeBlock("league", "ZORLEAG.CFG");
  // An empty block is caught here, so a README block that was renamed or lost is not mistaken for
  // a parsing failure.
  ASSERT_FALSE(lines.empty());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  league::LeagueConfig config;
  std::string problem;
  ASSERT_TRUE(league::ParseLeagueConfig(text, config, problem)) << problem;
  EXPECT_EQ(config.tag, "ALPHA");
  // The path is kept as written, relative, and not resolved by the parser.
  EXPECT_EQ(config.outbox, "league/out");
  EXPECT_EQ(config.page, "ZORLEAG.HTM");
}

}  // namespace

namespace {

// A door server's ZORLEAG.CFG names its boards; each board then has its key
// under BOARDS/TAG/ and its own last snapshot in the shared state.
TEST(LeagueReadme, TheDoorServersZorleagCfgNamesItsBoards) {
  std::string text;
  for (const std::string& line : ReadmeBlock("league", "server-ZORLEAG.CFG")) text += line + "\n";
  league::LeagueConfig config;
  std::string problem;
  ASSERT_TRUE(league::ParseLeagueConfig(text, config, problem)) << problem;
  EXPECT_EQ(config.boards, (std::vector<std::string>{"ALPHA", "BETA"}));
  // ForBoard narrows the server's settings to one board. The tag in OWN-BETA.ZLP keeps boards that
  // share one state directory from overwriting each other's last snapshot, which a single board
  // keeps as OWN.ZLP.
  league::LeagueConfig beta = league::ForBoard(config, "BETA");
  EXPECT_EQ(beta.tag, "BETA");
  EXPECT_EQ(beta.keyFile, "BOARDS/BETA/ZORLEAG.KEY");
  EXPECT_EQ(beta.ownSnapshot, "OWN-BETA.ZLP");
  EXPECT_TRUE(league::NamesBoard(config, "ALPHA"));
  EXPECT_FALSE(league::NamesBoard(config, "GAMMA"));
}

TEST(LeagueConfig, BoardsLinesThatCannotBeUsedNameTheirLine) {
  const std::string head =
      "LEAGUE L\nCOORDINATOR " + std::string(64, 'a') + "\nOUTBOX out\nINBOX in\n";
  const std::pair<const char*, const char*> cases[] = {
      {"BOARDS ALPHA ALPHA\n", "line 5: BOARDS names board tags of 1 to 8 letters or digits, each once"},
      {"BOARDS ALPHA TOOLONGTAG\n", "line 5: BOARDS names board tags"},
      {"BOARDS ALPHA\nBOARD BETA\n", "BOARD is one board's, BOARDS a door server's: give one of them"},
  };
  for (const auto& [lines, says] : cases) {
    league::LeagueConfig config;
    std::string problem;
    EXPECT_FALSE(league::ParseLeagueConfig(head + lines, config, problem)) << lines;
    // The message must begin with the expected text. The clash of BOARD with BOARDS concerns two
    // lines, and its message names neither.
    EXPECT_EQ(problem.find(says), 0u) << problem;
  }
}

}  // namespace
