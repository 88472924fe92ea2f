// Temporary stand-ins for the score file's file operations and the bulletins until
// the PC's DOS file services exist; the rest of the score file is already its own.
#include "door/session.h"
#include "records/bulletins.h"
#include "records/scorefile.h"

CallerStatsData CallerStats;
int16_t callerRecordNo;
int16_t recordCount;
PlayerRecord recordBuffer;
std::vector<PlayerRecord> PlayerTable;

namespace {
std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}
}  // namespace

std::string FixedName(std::string_view name) {
  std::string fixed(name.substr(0, kPlayerNameLength));
  fixed.resize(kPlayerNameLength, ' ');
  return fixed;
}

bool IsCallersName(std::string_view recordName) {
  std::string callerKey = FixedName(DoorSession.FullName);
  return WithoutTrailingBlanks(recordName) == WithoutTrailingBlanks(callerKey);
}

std::string PlayerRecordBytes(const PlayerRecord&) { return std::string(kPlayerRecordSize, ' '); }
PlayerRecord PlayerRecordFromBytes(const char*) { return PlayerRecord{FixedName("")}; }

void CreatePlayerTable() { PlayerTable.assign(1, PlayerRecord{FixedName("")}); }
void LoadPlayer() {}
void SavePlayer() {}
void LoadAllPlayers() {}
int16_t AddOneGame(int16_t count) { return count < INT16_MAX ? static_cast<int16_t>(count + 1) : count; }
void ResetRecordsState() {
  CallerStats = {};
  callerRecordNo = 0;
  recordCount = 0;
  recordBuffer = {};
  PlayerTable.clear();
}
void WritePlainBulletin() {}
void WriteAnsiBulletin() {}
