// A door server's boards as members of a league by mail: each board its own
// member with its own tag and key, the server's one ZORLEAG.CFG naming them,
// one pair of boxes for the server's link to the hub. A caller plays on one
// board through the real door server; the snapshots reach another member.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "door_calls.h"
#include "league_nodes.h"
#include "support/door_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

bool ReadUntil(int fd, std::string& seen, const std::string& text) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (seen.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline || !ReadSome(fd, seen, 50)) return false;
  }
  return true;
}

TEST(LeagueServer, ADoorServersBoardsEachSendAsTheirOwnMemberThroughOneLink) {
  LeagueNodes nodes({"GAMMA"});
  std::string server = nodes.AddServer("server", {"ALPHA", "BETA"}, "2:250/20", nodes.HubIn("ALPHA"), nodes.HubOut("ALPHA"));
  WriteText(server + "/BOARDS/BETA/ZORSCORE.DAT", ScoreRecord("Ann", 7, 1, 0, 900));
  ASSERT_EQ(nodes.League(nodes.Hub(), {"registry", "sign"}).status, 0);
  ASSERT_EQ(nodes.League(nodes.Hub(), {"relay"}).status, 0);
  ASSERT_EQ(nodes.League(server, {"toss"}).status, 0);

  std::string seen;
  ASSERT_EQ(PlayALeagueCallOnServer(server, "alpha", "Joe Dicer", seen), 0) << seen;
  EXPECT_NE(seen.find("ZORLEAGUE-2027 league as of "), std::string::npos) << seen;
  EXPECT_TRUE(fs::exists(nodes.HubIn("ALPHA") + "/ALPHA-1-1.zlp"));
  PipedRun other = nodes.League(server, {"send", "--board", "DELTA"});
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.err.find("ZORLEAG.CFG: BOARDS does not name DELTA"), std::string::npos) << other.err;
  PipedRun send = nodes.League(server, {"send", "--board", "beta"});
  ASSERT_EQ(send.status, 0) << send.err;
  EXPECT_TRUE(fs::exists(nodes.HubIn("ALPHA") + "/BETA-1-1.zlp"));
  nodes.Round();
  ASSERT_EQ(nodes.League(server, {"toss"}).status, 0);

  PipedRun status = nodes.League(nodes.Board("GAMMA"), {"status"});
  EXPECT_NE(status.out.find("ALPHA        1        1       1 "), std::string::npos) << status.out;
  EXPECT_NE(status.out.find("BETA         1        1       1 "), std::string::npos) << status.out;
  std::string bulletin = ReadText(nodes.Board("GAMMA") + "/ZORLEAG.TXT");
  EXPECT_NE(bulletin.find("  1  Ann@BETA "), std::string::npos) << bulletin;
  EXPECT_NE(bulletin.find("Joe Dicer@ALPHA"), std::string::npos) << bulletin;
  EXPECT_EQ(ReadText(server + "/ZORLEAG.TXT"), bulletin);
  EXPECT_EQ(nodes.Digest(server), nodes.Digest(nodes.Board("GAMMA")));
  EXPECT_EQ(nodes.Digest(nodes.Hub()), nodes.Digest(nodes.Board("GAMMA")));
  // The server's link is ALPHA's boxes; its own boards' snapshots never come back.
  EXPECT_FALSE(fs::exists(nodes.Hub() + "/boxes/BETA"));
  std::string log = ReadText(server + "/league.log");
  EXPECT_EQ(log.find("ALPHA-"), std::string::npos) << log;
}

// A board the server's ZORLEAG.CFG does not name plays as before: no league
// offer, nothing sent.
TEST(LeagueServer, ABoardBoardsDoesNotNameIsNoMember) {
  LeagueNodes nodes({"ALPHA"});
  std::string server = nodes.Root() + "/server";
  fs::create_directories(server);
  CopyScreens(server);
  WriteText(server + "/ZORHOST.CFG", "SRVA - 60 Board A\nSRVC - 60 Board C\n");
  WriteText(server + "/ZORLEAG.CFG", "LEAGUE ZORLEAGUE-2027\nBOARDS SRVA\nCOORDINATOR " + nodes.CoordinatorKey() +
                                         "\nOUTBOX out\nINBOX in\n");
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  DoorProcess door(ZORBELLA_BINARY, {"--com1", "stdio,rlogin"}, [&] {
    if (chdir(server.c_str()) != 0) _exit(126);
    dup2(pair[1], 0);
    dup2(pair[1], 1);
  });
  close(pair[1]);
  Send(pair[0], "\0anyone\0[srvc]Joe Dicer\0ansi/2400\0"s);
  std::string seen;
  PlainCaller caller(pair[0]);
  EXPECT_TRUE(ReadUntil(pair[0], seen, "Version 2.07") && PlayOneGame(caller, seen)) << seen;
  EXPECT_EQ(door.End(pair[0], &seen), 0);
  close(pair[0]);
  EXPECT_EQ(seen.find("View League"), std::string::npos) << seen;
  EXPECT_FALSE(fs::exists(server + "/out"));
  EXPECT_FALSE(fs::exists(server + "/LEAGUE"));
}

}  // namespace
