// The league's standings: the players of every shown board ranked as a board's
// own are (records/standings_model.h), board by board in tag order and each
// board's players in its file order, each named Name@TAG; and the league's
// bulletins and page written with the board's own writers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "league/league_state.h"
#include "league/registry.h"
#include "records/standings_model.h"

namespace league {

// A player's name in the league's tables, in the record's 25 bytes: the name
// without its trailing blanks, "@" and the tag; a name too long for both is cut
// so that the tag always shows.
std::string LeagueName(std::string_view recordName, std::string_view tag);

// The shown boards' players as 33-byte records named by LeagueName.
std::string LeagueRecordBytes(const LeagueState& state, const Registry& registry);

// The league's standings.
Standings LeagueStandings(const LeagueState& state, const Registry& registry);

// The oldest time a shown board was last heard (0 when none is shown), and that
// time as the date "league as of" gives, YYYY-MM-DD (UTC).
int64_t OldestHeard(const LeagueState& state, const Registry& registry);
std::string DateOf(int64_t seconds);

// "ZORLEAGUE-2027 league as of 2027-01-02": the heading of the league's page and
// its Top 5 screen.
std::string LeagueHeading(const LeagueState& state, const Registry& registry);
// "ZORLEAGUE-2027 league": the banner of the league's bulletins, where a board's
// bulletins carry the game's name. It holds no date, so that every member's
// bulletins are the same bytes whenever each heard the boards.
std::string LeagueTitle(const std::string& league);

// The league's Top lists in short: per shown board, in tag order, only the
// records that are among its own first kTopCount in either order, named by
// LeagueName, and when it was last heard. The league's first kTopCount in each
// order are the first of these, as a board's order within the league is its
// own; so the bulletins and page can be written from them and one board's
// records alone, which is what a caller's exit does.
struct TopCandidates {
  struct Board {
    std::string tag;
    int64_t lastHeard = 0;
    std::string records;  // 33-byte records
  };
  std::vector<Board> boards;
};
TopCandidates LeagueTopCandidates(const LeagueState& state, const Registry& registry);
std::string TopCandidatesText(const TopCandidates& candidates);
bool ReadTopCandidates(std::string_view text, TopCandidates& candidates);
// The same with one board's records put in whole (the board's own file now, as
// the exit has it), or left out when hidden.
TopCandidates WithBoard(TopCandidates candidates, const std::string& tag, std::string_view recordBytes,
                        int64_t heard, bool shown);
// The standings of the candidates, and the heading for them.
Standings CandidateStandings(const TopCandidates& candidates);
std::string CandidatesHeading(const std::string& league, const TopCandidates& candidates);

// Where the league's bulletins and page go; "NONE" or empty writes none.
struct LeagueFiles {
  std::string plainBulletin = "NONE";
  std::string ansiBulletin = "NONE";
  std::string page = "NONE";
};

// Writes the league's bulletins (their banner LeagueTitle(league)) and page (under
// the heading), each whole (run-time errors as the board's writers raise them).
void WriteLeagueFiles(const LeagueFiles& files, const LeagueState& state, const Registry& registry);
void WriteLeagueFiles(const LeagueFiles& files, const Standings& standings, const std::string& heading,
                      const std::string& league);

}  // namespace league
