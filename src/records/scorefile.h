// The score file ZORSCORE.DAT: one 33-byte record per caller, no header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Size of one record in ZORSCORE.DAT, and of its name field.
constexpr int kPlayerRecordSize = 33;
constexpr int kPlayerNameLength = 25;

struct PlayerRecord {
  std::string name;  // 25 characters, blank-padded
  int16_t won = 0;
  int16_t lost = 0;
  int16_t tied = 0;
  int16_t hiScore = 0;
};

struct CallerStatsData {
  int16_t won = 0;
  int16_t lost = 0;
  int16_t tied = 0;
  int16_t hiScore = 0;
};

extern CallerStatsData CallerStats;
extern int16_t callerRecordNo;
extern int16_t recordCount;
extern PlayerRecord recordBuffer;
// The caller's total in the game just finished, set by the game's end beside
// recordBuffer: the best score of a record made anew for the game when the
// caller's own went away during it.
extern int16_t gameTotal;
// Entries 1 to recordCount are PlayerTable[0] to PlayerTable[recordCount - 1].
extern std::vector<PlayerRecord> PlayerTable;

// The name as the record stores it: cut to 25 characters, filled with blanks.
std::string FixedName(std::string_view name);

// True when a record's name (blank-filled) names the current caller (FullName of
// DoorSession): exact and case-sensitive, trailing blanks aside, and a caller
// name longer than 25 characters matched by its first 25.
bool IsCallersName(std::string_view recordName);
// The same test in two steps, for many records: the caller's name as records
// are compared with it, and whether a record's name is that one.
std::string CallersNameKey();
bool NameHasKey(std::string_view recordName, std::string_view key);

// The 33 bytes of a record as the file holds them, and back.
std::string PlayerRecordBytes(const PlayerRecord& record);
PlayerRecord PlayerRecordFromBytes(const char* bytes);

// False when ZORSCORE.DAT is something other than a file on the disk (a device,
// a pipe, a directory, a link to one): records saved there would be lost. A missing file is
// created empty. Other errors are run-time errors as in LoadPlayer.
bool ScoreFileIsRegular();

// Makes PlayerTable hold one empty entry (program start).
void CreatePlayerTable();
void LoadPlayer();
// Writes the game into the caller's record as the file holds it at that moment,
// found again by name under the file's lock: recordBuffer's counts less those
// LoadPlayer found are added to it, and its best score is raised to the game's.
// With no record of the caller's name in the file, one is appended: recordBuffer
// on a first visit, else (the sysop deleted or renamed the record meanwhile) a
// record holding this game alone.
void SavePlayer();
void LoadAllPlayers();
// The whole records of the file as its bytes, in one read: recordCount set as
// LoadAllPlayers sets it, PlayerTable left alone.
std::string LoadAllRecordBytes();
// LoadPlayer and LoadAllRecordBytes in one read of the file.
std::string LoadPlayerAndAllRecords();

// One more game on a won, lost or tied count; a count at 32767 stays there
// instead of wrapping to a negative number.
int16_t AddOneGame(int16_t count);

// Puts the records' program-wide state back to its start value.
void ResetRecordsState();
