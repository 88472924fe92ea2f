// The snapshot and registry texts: what is written reads back, and every line
// has one spelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "league/league_fixture.h"
#include "league/league_standings.h"
#include "league/league_state.h"
#include "league/packet_text.h"
#include "league/registry.h"
#include "league/snapshot.h"

using namespace league_test;

TEST(LeagueSnapshot, WrittenTextReadsBackWithNamesInHex) {
  auto boards = Boards({"A1"});
  league::Snapshot snapshot = SnapshotOf(boards[0], 2, 7, 2, 3);
  snapshot.rows[0].name = std::string("J\x8Ar\xF4me\nX\r ", 10) + std::string(15, ' ');
  snapshot.rows[1].won = 32767;
  std::string text = Signed(snapshot, boards[0]);
  EXPECT_EQ(text.rfind("ZORBELLA-SNAPSHOT 1\nleague ZORLEAGUE-2027\nboard A1\nepoch 2\nsequence 7\nkey ", 0), 0u);
  EXPECT_NE(text.find("\nrow 3 3 3 3 4a8a72f46d650a580d20"), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  league::Snapshot read;
  std::string why;
  ASSERT_TRUE(league::ReadSnapshot(text, read, why)) << why;
  EXPECT_EQ(read.rows[0].name, snapshot.rows[0].name);
  EXPECT_EQ(read.rows[1].won, 32767);
  EXPECT_EQ(read.epoch, 2u);
  EXPECT_EQ(read.sequence, 7u);
}

TEST(LeagueSnapshot, OtherSpellingsAreMalformed) {
  auto boards = Boards({"A"});
  std::string good = Signed(SnapshotOf(boards[0], 1, 1, 1, 1), boards[0]);
  const std::pair<std::string, std::string> edits[] = {
      {"epoch 1", "epoch 01"},       {"epoch 1", "epoch +1"},   {"sequence 1", "sequence  1"},
      {"board A", "board a"},        {"players 1", "players x"}, {"row 1 1 1 1", "row 1 1 1"},
      {"ZORBELLA-SNAPSHOT 1", "ZORBELLA-SNAPSHOT 2"},
  };
  for (const auto& [from, to] : edits) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    league::Snapshot read;
    std::string why;
    EXPECT_FALSE(league::ReadSnapshot(text, read, why)) << to;
    EXPECT_NE(why.find("malformed"), std::string::npos) << to << ": " << why;
  }
  std::string crlf = good;
  crlf.insert(crlf.find("\nleague"), "\r");
  league::Snapshot read;
  std::string why;
  EXPECT_FALSE(league::ReadSnapshot(crlf, read, why));
}

TEST(LeagueRegistry, SignedByTheCoordinatorOnly) {
  auto boards = Boards({"B", "A"});
  KeyPair coordinator = NewKeyPair();
  KeyPair other = NewKeyPair();
  league::Registry registry = RegistryOf(boards);
  registry.members[0].suspended = true;
  std::string text = league::RegistryText(registry, coordinator.secretKey);
  EXPECT_NE(text.find("member A "), std::string::npos);
  EXPECT_LT(text.find("member A "), text.find("member B "));
  EXPECT_NE(text.find(" 2:250/1 suspended\n"), std::string::npos);
  league::Registry read;
  std::string why;
  ASSERT_TRUE(league::ReadRegistry(text, coordinator.publicKey, read, why)) << why;
  ASSERT_EQ(read.members.size(), 2u);
  EXPECT_TRUE(read.Find("B")->suspended);
  EXPECT_FALSE(read.Find("A")->suspended);
  EXPECT_FALSE(league::ReadRegistry(text, other.publicKey, read, why));
  EXPECT_NE(why.find("bad signature"), std::string::npos);
  EXPECT_FALSE(league::ReadRegistry(league::RegistryText(registry, other.secretKey), coordinator.publicKey, read, why));
  std::string twice = league::UnsignedRegistryText(registry);
  twice += twice.substr(twice.find("member"));
  EXPECT_FALSE(league::ReadUnsignedRegistry(twice, read, why));
}

TEST(LeagueRegistry, FtnAddresses) {
  for (const char* good : {"2:250/1", "1:234/56.7", "21:1/100@fsxnet"}) EXPECT_TRUE(league::IsFtnAddress(good)) << good;
  for (const char* bad : {"", "2:250", "250/1", "2:x/1", "2/250:1", "2:250/1.", "2:250/1@"})
    EXPECT_FALSE(league::IsFtnAddress(bad)) << bad;
}

TEST(LeagueStandings, BoardsInTagOrderNamedWithTheirTag) {
  auto boards = Boards({"B", "A"});
  auto registry = RegistryOf(boards);
  league::LeagueState state(kLeague);
  league::Snapshot b = SnapshotOf(boards[0], 1, 1, 1, 7);
  league::Snapshot a = SnapshotOf(boards[1], 1, 1, 2, 7);
  a.rows[1].name = std::string("An extremely long name ab");
  state.Offer(b, registry, 1000);
  state.Offer(a, registry, 90000);
  Standings standings = league::LeagueStandings(state, registry);
  ASSERT_EQ(standings.Count(), 3u);
  // Equal keys: tag order, then the board's file order.
  EXPECT_EQ(standings.NameAt(StandingsOrder::kByHiScore, 0), "P1@A                     ");
  EXPECT_EQ(standings.NameAt(StandingsOrder::kByHiScore, 1), "An extremely long name@A ");
  EXPECT_EQ(standings.NameAt(StandingsOrder::kByHiScore, 2), "P1@B                     ");
  EXPECT_EQ(league::LeagueHeading(state, registry), "ZORLEAGUE-2027 league as of 1970-01-01");
  registry.members[0].suspended = true;  // B
  EXPECT_EQ(league::LeagueStandings(state, registry).Count(), 2u);
}

// The league's Top lists from each board's own first few and one board's whole
// file are those of the whole league, for boards of every size and many ties.
TEST(LeagueStandings, TopCandidatesGiveTheWholeLeaguesTopLists) {
  auto boards = Boards({"A", "B", "C", "D"});
  auto registry = RegistryOf(boards);
  std::mt19937 random(7);
  for (int run = 0; run < 50; ++run) {
    league::LeagueState state(kLeague);
    for (const Board& board : boards) {
      league::Snapshot snapshot = SnapshotOf(board, 1, 1, static_cast<int>(random() % 12), 0);
      for (auto& row : snapshot.rows) {
        row.won = static_cast<int32_t>(random() % 4);
        row.lost = static_cast<int32_t>(random() % 4);
        row.tied = static_cast<int32_t>(random() % 2);
        row.best = static_cast<int32_t>(random() % 5) * 100;
      }
      state.Offer(snapshot, registry, 1000 + run);
    }
    Standings whole = league::LeagueStandings(state, registry);
    league::TopCandidates top;
    ASSERT_TRUE(league::ReadTopCandidates(league::TopCandidatesText(league::LeagueTopCandidates(state, registry)), top));
    const league::Snapshot& c = state.Boards().at("C").snapshot;
    std::string recordsOfC;
    for (const auto& row : c.rows) {
      recordsOfC += row.name;
      for (int32_t count : {row.won, row.lost, row.tied, row.best}) {
        recordsOfC.push_back(static_cast<char>(count & 0xFF));
        recordsOfC.push_back(static_cast<char>(count >> 8));
      }
    }
    Standings fromTop = league::CandidateStandings(league::WithBoard(top, "C", recordsOfC, 1000 + run, true));
    for (const StandingsTable& table : kStandingsTables) {
      size_t rows = std::min<size_t>(kTopCount, whole.Count());
      ASSERT_GE(fromTop.Count(), rows);
      for (size_t place = 0; place < rows; ++place) {
        EXPECT_EQ(fromTop.NameAt(table.order, place), whole.NameAt(table.order, place)) << run << " " << place;
        EXPECT_EQ(fromTop.Entry(table.order, place).hiScore, whole.Entry(table.order, place).hiScore);
      }
    }
  }
}
