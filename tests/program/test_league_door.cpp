// The door with a league: a caller's whole call through the real door on a pty
// meets the league's Top 5 after the player listing, and his exit leaves the
// board's snapshot in the outbox and the league's bulletin with his row.
#include <gtest/gtest.h>
#include <filesystem>

#include "door_calls.h"
#include "league_nodes.h"
#include "support/door_process.h"
#include "support/text_files.h"

namespace {

namespace fs = std::filesystem;

TEST(LeagueDoor, TheCallerSeesTheLeagueAndHisExitSendsTheBoardsSnapshot) {
  LeagueNodes nodes({"ALPHA", "BETA"});
  WriteText(nodes.Board("BETA") + "/ZORSCORE.DAT", ScoreRecord("MARY", 9, 0, 0, 999));
  WriteText(nodes.Board("ALPHA") + "/ZORSCORE.DAT", ScoreRecord("JOHN Q PUBLIC", 1, 0, 0, 10));
  nodes.Round();
  std::string door = nodes.Board("ALPHA");
  PrepareSharedDoor(door, {"NONE", "NONE"});
  std::string node = PrepareNode(nodes.Root(), 1, "JOHN Q PUBLIC");
  std::string seen;
  ASSERT_EQ(PlayALeagueCall(door, node, seen), 0) << seen;
  EXPECT_NE(seen.find("ZORLEAGUE-2027 league as of "), std::string::npos);
  EXPECT_NE(seen.find("MARY@BETA"), std::string::npos);
  // His own row in the caller's colour, as on the Top 5 screen.
  size_t own = seen.rfind("JOHN Q PUBLIC@ALPHA");
  ASSERT_NE(own, std::string::npos);
  size_t highlight = seen.rfind("\x1b[0;1;37m", own);
  size_t plain = seen.rfind("\x1b[0;36m", own);
  EXPECT_TRUE(highlight != std::string::npos && (plain == std::string::npos || highlight > plain));

  ASSERT_EQ(fs::exists(nodes.Outbox("ALPHA") + "/ALPHA-1-2.zlp"), true);
  EXPECT_NE(ReadText(nodes.Outbox("ALPHA") + "/ALPHA-1-2.zlp").find("\nplayers 1\n"), std::string::npos);
  EXPECT_EQ(ReadText(nodes.Outbox("ALPHA") + "/ALPHA-1-2.zlp").find("row 1 0 0 10 "), std::string::npos);
  std::string bulletin = ReadText(door + "/ZORLEAG.TXT");
  EXPECT_NE(bulletin.find("JOHN Q PUBLIC@ALPHA"), std::string::npos) << bulletin;
  EXPECT_NE(bulletin.find("  1  MARY@BETA"), std::string::npos) << bulletin;
}

TEST(LeagueDoor, WithoutZorleagCfgTheDoorWritesNoLeagueFile) {
  TempDirectory root;
  std::string door = root.Path() + "/door";
  fs::create_directories(door);
  PrepareSharedDoor(door, {"NONE", "NONE"});
  std::string node = PrepareNode(root.Path(), 1, "JOHN Q PUBLIC");
  ASSERT_EQ(PlayACall(door, node, {}), 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(door)) names.push_back(entry.path().filename().string());
  for (const std::string& name : names) EXPECT_EQ(name.find("ZORLEAG"), std::string::npos) << name;
  EXPECT_FALSE(fs::exists(door + "/LEAGUE"));
}

}  // namespace

namespace {

// A league that cannot be used (a key others may read) never stops the call:
// the caller leaves as ever and nothing is sent.
TEST(LeagueDoor, AnUnusableKeyStopsNoCall) {
  LeagueNodes nodes({"ALPHA"});
  nodes.Round();
  std::string door = nodes.Board("ALPHA");
  fs::permissions(door + "/ZORLEAG.KEY", fs::perms::group_read, fs::perm_options::add);
  PrepareSharedDoor(door, {"NONE", "NONE"});
  std::string node = PrepareNode(nodes.Root(), 1, "JOHN Q PUBLIC");
  std::string seen;
  EXPECT_EQ(PlayALeagueCall(door, node, seen), 0);
  EXPECT_FALSE(fs::exists(nodes.Outbox("ALPHA") + "/ALPHA-1-2.zlp"));
}

}  // namespace
