// Temporary stand-ins for record units not written yet; each goes when its unit lands.
#include "records/bulletins.h"
#include "records/scorefile.h"
#include "records/standings.h"

CallerStatsData CallerStats;
int16_t callerRecordNo;
int16_t recordCount;
PlayerRecord recordBuffer;
std::vector<PlayerRecord> PlayerTable;

void CreatePlayerTable() { PlayerTable.assign(1, PlayerRecord{}); }
void LoadPlayer() {}
void SavePlayer() {}
void LoadAllPlayers() {}
void ResetRecordsState() {}
int16_t AddOneGame(int16_t count) { return count < INT16_MAX ? count + 1 : count; }
void SortByHiScore() {}
void SortByWinPct() {}
std::string WinPctText(const PlayerRecord&) { return " .000"; }
void ShowStandings(int16_t, const std::string&, int16_t) {}
void ShowTop5() {}
void ShowAllPlayers() {}
void WritePlainBulletin() {}
void WriteAnsiBulletin() {}
