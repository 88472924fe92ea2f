// The game's records of the caller and the standings table, over the score file
// of the current call.
#include "game/player_records.h"

#include "door/carrier.h"
#include "door/session.h"
#include "game/turns.h"
#include "records/board_files.h"
#include "records/bulletins.h"
#include "records/standings_page.h"

CallerStatsData CallerStats;
int16_t callerRecordNo;
int16_t recordCount;
PlayerRecord recordBuffer;
std::vector<PlayerRecord> PlayerTable;

namespace {

// The caller's record as the last load found it, which the game's counts in
// recordBuffer started from; found is false when the caller had none.
struct LoadedRecord {
  bool found = false;
  CallerStatsData stats;
};

LoadedRecord loaded;

// Takes what a load found into the game's records.
void TakeCaller(const CallerFound& found) {
  recordCount = found.recordCount;
  callerRecordNo = found.recordNo;
  if (callerRecordNo != 0) CallerStats = found.stats;
  loaded = {callerRecordNo != 0, CallerStats};
}

// A load starts from no record and no counts, so a failed one leaves those.
void ForgetCaller() {
  callerRecordNo = 0;
  CallerStats = {};
}

}  // namespace

std::string ScoreFileName() { return ScoreFileNameIn(DoorSession.BoardDirectory); }

ScoreFile CallersScoreFile() { return ScoreFile{ScoreFileName(), WatchCarrier}; }

std::string CallersNameKey() { return NameKey(DoorSession.FullName); }

bool IsCallersName(std::string_view recordName) { return NameHasKey(recordName, CallersNameKey()); }

bool ScoreFileIsRegular() { return ScoreFileIsRegular(CallersScoreFile()); }

void CreatePlayerTable() { PlayerTable.assign(1, PlayerRecord{FixedName("")}); }

void LoadPlayer() { LoadPlayerAndAllRecords(); }

void SavePlayer() {
  GameOutcome outcome{recordBuffer, GameState.callerTotal, loaded.found, loaded.stats};
  recordCount = SaveGameOutcome(CallersScoreFile(), outcome);
  loaded = {true, {recordBuffer.won, recordBuffer.lost, recordBuffer.tied, recordBuffer.hiScore}};
}

void LoadAllPlayers() {
  PlayerTable = PlayerRecordsOf(LoadAllRecordBytes(CallersScoreFile()));
  recordCount = static_cast<int16_t>(PlayerTable.size());
}

std::string LoadAllRecordBytes() {
  std::string bytes = LoadAllRecordBytes(CallersScoreFile());
  recordCount = static_cast<int16_t>(bytes.size() / kPlayerRecordSize);
  return bytes;
}

std::string LoadPlayerAndAllRecords() {
  ForgetCaller();
  CallerFound found;
  std::string bytes = LoadCallerAndAllRecords(CallersScoreFile(), DoorSession.FullName, found);
  TakeCaller(found);
  return bytes;
}

Standings LoadStandings() { return Standings(LoadAllRecordBytes()); }

Standings LoadStandingsWithCaller() { return Standings(LoadPlayerAndAllRecords()); }

void WritePlainBulletin(const std::string& path) { WritePlainBulletin(path, LoadStandings()); }

void WriteAnsiBulletin(const std::string& path) { WriteAnsiBulletin(path, LoadStandings()); }

std::string StandingsPageText(const std::string& boardName, const std::string& writtenAt) {
  return StandingsPageText(LoadStandings(), boardName, writtenAt);
}

void WriteStandingsPage(const std::string& path, const std::string& boardName) {
  WriteStandingsPage(path, boardName, LoadStandings());
}

void ResetRecordsState() {
  CallerStats = {};
  callerRecordNo = 0;
  recordCount = 0;
  recordBuffer = {};
  loaded = {};
  PlayerTable.clear();
}
