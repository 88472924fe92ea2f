// The merge: any order of delivery with loss, duplicates and replays ends where
// in-order delivery ends; hostile snapshots are refused or quarantined.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "league/league_fixture.h"
#include "league/league_state.h"
#include "league/packet_text.h"

using league::LeagueState;
using league::Verdict;
using namespace league_test;

namespace {

// Every snapshot three boards send over a season: growing counts, a reset (a new
// epoch with fewer players) on board B halfway.
std::vector<std::pair<std::string, std::string>> Season(const std::vector<Board>& boards) {
  std::vector<std::pair<std::string, std::string>> sent;
  for (const Board& board : boards) {
    uint64_t epoch = 1;
    for (uint64_t sequence = 1; sequence <= 12; ++sequence) {
      int value = static_cast<int>(sequence);
      if (board.tag == "B" && sequence == 7) epoch = 2;
      if (epoch == 2) value -= 6;
      int players = epoch == 2 ? 2 : 3 + static_cast<int>(sequence) / 3;
      sent.emplace_back(board.tag, Signed(SnapshotOf(board, epoch, sequence, players, value), board));
    }
  }
  return sent;
}

std::string StateAfter(const std::vector<std::string>& texts, const league::Registry& registry) {
  LeagueState state(kLeague);
  for (const std::string& text : texts) {
    Verdict verdict = state.OfferText(text, registry, 100).verdict;
    EXPECT_NE(verdict, Verdict::kRefused);
    EXPECT_NE(verdict, Verdict::kQuarantined);
  }
  return state.Digest();
}

}  // namespace

TEST(LeagueMerge, EveryOrderWithLossDuplicatesAndReplaysEndsAsInOrder) {
  auto boards = Boards({"A", "B", "C"});
  auto registry = RegistryOf(boards);
  auto season = Season(boards);
  std::vector<std::string> inOrder;
  for (const auto& [tag, text] : season) inOrder.push_back(text);
  const std::string expected = StateAfter(inOrder, registry);

  std::mt19937 random(2027);
  std::bernoulli_distribution chance(0.3);
  for (int run = 0; run < 200; ++run) {
    std::vector<std::string> delivered;
    for (size_t i = 0; i < season.size(); ++i) {
      bool last = i + 1 == season.size() || season[i + 1].first != season[i].first;
      if (!last && chance(random)) continue;  // lost
      delivered.push_back(season[i].second);
      if (chance(random)) delivered.push_back(season[i].second);  // duplicated
    }
    std::shuffle(delivered.begin(), delivered.end(), random);
    for (int replay = 0; replay < 5; ++replay)  // old ones again, after everything
      delivered.push_back(season[std::uniform_int_distribution<size_t>(0, season.size() - 1)(random)].second);
    ASSERT_EQ(StateAfter(delivered, registry), expected) << "run " << run;
  }
}

TEST(LeagueMerge, HostileSnapshotsAreRefusedOrQuarantined) {
  auto boards = Boards({"A", "B", "MALLORY"});
  const Board& a = boards[0];
  const Board& mallory = boards[2];
  auto registry = RegistryOf(boards);
  Board stranger{"A", NewKeyPair()};
  std::string good = Signed(SnapshotOf(a, 3, 10, 3, 5), a);

  struct Case {
    const char* what;
    std::string text;
    Verdict verdict;
    const char* why;
  };
  std::string changed = good;
  changed.replace(changed.find("row 5 5 5 5"), 11, "row 9 5 5 5");
  league::Snapshot otherLeague = SnapshotOf(a, 3, 11, 3, 6);
  otherLeague.league = "ZORLEAGUE-2026";
  league::Snapshot forged = SnapshotOf(mallory, 3, 11, 3, 6);
  forged.tag = "A";
  league::Snapshot negative = SnapshotOf(a, 3, 11, 3, 6);
  negative.rows[1].lost = -1;
  league::Snapshot tooLarge = SnapshotOf(a, 4, 1, 3, 6);
  tooLarge.rows[0].best = 40000;
  league::Snapshot renamed = SnapshotOf(a, 3, 11, 3, 6);
  renamed.rows[2].name[0] = 'Q';
  const Case cases[] = {
      {"a changed count", changed, Verdict::kRefused, "bad signature"},
      {"a board forging another's tag", Signed(forged, mallory), Verdict::kRefused, "is not the registered key of board A"},
      {"an unregistered key", Signed(SnapshotOf(stranger, 3, 11, 3, 6), stranger), Verdict::kRefused,
       "is not the registered key of board A"},
      {"an unregistered board", Signed(SnapshotOf(Board{"ZED", stranger.keys}, 1, 1, 1, 1), stranger),
       Verdict::kRefused, "board ZED is not a member"},
      {"another league", Signed(otherLeague, a), Verdict::kRefused, "another league or season: ZORLEAGUE-2026"},
      {"a truncated file", good.substr(0, good.size() / 2), Verdict::kRefused, "truncated"},
      {"a file cut before its signature", good.substr(0, good.find("signature")), Verdict::kRefused, "truncated"},
      {"a row too few", [&] {
         league::Snapshot s = SnapshotOf(a, 3, 11, 3, 6);
         std::string text = Signed(s, a);
         return text.replace(text.find("players 3"), 9, "players 4");
       }(), Verdict::kRefused, "malformed"},
      {"counts going backwards", Signed(SnapshotOf(a, 3, 11, 3, 4), a), Verdict::kQuarantined, "went down within epoch 3"},
      {"fewer players in the same epoch", Signed(SnapshotOf(a, 3, 11, 2, 6), a), Verdict::kQuarantined,
       "players went from 3 to 2"},
      {"a renamed player in the same epoch", Signed(renamed, a), Verdict::kQuarantined, "renamed within epoch 3"},
      {"a negative count", Signed(negative, a), Verdict::kQuarantined, "outside 0-32767"},
      {"a count above 32767", Signed(tooLarge, a), Verdict::kQuarantined, "outside 0-32767"},
      {"an epoch replayed after a reset", Signed(SnapshotOf(a, 2, 99, 9, 9), a), Verdict::kUnchanged, "not newer"},
      {"the same snapshot again", good, Verdict::kUnchanged, "not newer"},
      {"a new epoch with fewer players", Signed(SnapshotOf(a, 4, 1, 1, 1), a), Verdict::kMerged, ""},
  };
  for (const Case& c : cases) {
    LeagueState state(kLeague);
    ASSERT_EQ(state.OfferText(good, registry, 1).verdict, Verdict::kMerged);
    std::string before = state.Digest();
    league::Outcome outcome = state.OfferText(c.text, registry, 2);
    EXPECT_EQ(outcome.verdict, c.verdict) << c.what << ": " << outcome.why;
    EXPECT_NE(outcome.why.find(c.why), std::string::npos) << c.what << ": " << outcome.why;
    if (c.verdict == Verdict::kRefused || c.verdict == Verdict::kUnchanged) {
      EXPECT_EQ(state.Digest(), before) << c.what;
    }
    if (c.verdict == Verdict::kQuarantined) {
      EXPECT_FALSE(state.Shown(state.Boards().at("A"), registry)) << c.what;
    }
  }
}

TEST(LeagueMerge, SuspendedBoardIsRefusedAndItsRowsHiddenButKept) {
  auto boards = Boards({"A", "B"});
  auto registry = RegistryOf(boards);
  LeagueState state(kLeague);
  ASSERT_EQ(state.OfferText(Signed(SnapshotOf(boards[1], 1, 1, 2, 3), boards[1]), registry, 1).verdict, Verdict::kMerged);
  registry.members[1].suspended = true;
  auto outcome = state.OfferText(Signed(SnapshotOf(boards[1], 1, 2, 2, 4), boards[1]), registry, 2);
  EXPECT_EQ(outcome.verdict, Verdict::kRefused);
  EXPECT_EQ(outcome.why, "board B is suspended");
  ASSERT_EQ(state.Boards().count("B"), 1u);
  EXPECT_FALSE(state.Shown(state.Boards().at("B"), registry));
  registry.members[1].suspended = false;
  EXPECT_TRUE(state.Shown(state.Boards().at("B"), registry));
}

TEST(LeagueMerge, QuarantineLastsUntilTheBoardsNextEpoch) {
  auto boards = Boards({"A"});
  auto registry = RegistryOf(boards);
  LeagueState state(kLeague);
  state.OfferText(Signed(SnapshotOf(boards[0], 1, 1, 2, 5), boards[0]), registry, 1);
  ASSERT_EQ(state.OfferText(Signed(SnapshotOf(boards[0], 1, 2, 2, 4), boards[0]), registry, 2).verdict,
            Verdict::kQuarantined);
  EXPECT_EQ(state.OfferText(Signed(SnapshotOf(boards[0], 1, 3, 2, 9), boards[0]), registry, 3).verdict,
            Verdict::kQuarantined);
  EXPECT_EQ(state.OfferText(Signed(SnapshotOf(boards[0], 2, 1, 2, 1), boards[0]), registry, 4).verdict,
            Verdict::kMerged);
  EXPECT_TRUE(state.Shown(state.Boards().at("A"), registry));
}
