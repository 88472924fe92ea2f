// The score file ZORSCORE.DAT as values: one 33-byte record per caller, no
// header, at a path the caller of these functions gives. Each operation opens the
// file, holds its lock, does its work and closes it again; nothing is kept
// between operations. File errors are the PC's run-time errors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Size of one record in ZORSCORE.DAT, and of its name field.
constexpr int kPlayerRecordSize = 33;
constexpr int kPlayerNameLength = 25;

// How long another program may hold the file's lock before a wait for it fails.
constexpr int kScoreLockWaitSeconds = 10;

struct PlayerRecord {
  std::string name;  // 25 characters, blank-padded
  int16_t won = 0;
  int16_t lost = 0;
  int16_t tied = 0;
  int16_t hiScore = 0;
};

// A caller's four counts.
struct CallerStatsData {
  int16_t won = 0;
  int16_t lost = 0;
  int16_t tied = 0;
  int16_t hiScore = 0;
};

// A score file at a path (a DOS name), and what to do while another program
// holds its lock: the door watches the carrier, a tool waits and does nothing.
struct ScoreFile {
  std::string path;
  void (*whileLocked)() = nullptr;
};

// What the file holds of one caller: its number of records, and the caller's
// record (the last one with the caller's name; number 0 when there is none).
struct CallerFound {
  int16_t recordCount = 0;
  int16_t recordNo = 0;
  CallerStatsData stats;
};

// A finished game to write into the caller's record.
struct GameOutcome {
  PlayerRecord record;     // the caller's name and counts after the game, and best score
  int16_t gameTotal = 0;   // the caller's total in this game
  bool hadRecord = false;  // the load before the game found the caller's record
  CallerStatsData loaded;  // the counts that load found
};

// The name as the record stores it: cut to 25 characters, filled with blanks.
std::string FixedName(std::string_view name);

// A caller's name as records are compared with it: its first 25 characters,
// trailing blanks gone. A record's name has the key when, trailing blanks
// aside, it is the key exactly (case-sensitive).
std::string NameKey(std::string_view callerName);
bool NameHasKey(std::string_view recordName, std::string_view key);

// The 33 bytes of a record as the file holds them, and back.
std::string PlayerRecordBytes(const PlayerRecord& record);
PlayerRecord PlayerRecordFromBytes(const char* bytes);
// Every whole record of the bytes, in file order.
std::vector<PlayerRecord> PlayerRecordsOf(const std::string& bytes);

// One more game on a won, lost or tied count; a count at 32767 stays there
// instead of wrapping to a negative number.
int16_t AddOneGame(int16_t count);

// False when the file is something other than a file on the disk (a device,
// a pipe, a directory, a link to one): records saved there would be lost. A
// missing file is created empty.
bool ScoreFileIsRegular(const ScoreFile& file);

// The caller's record found in the bytes of whole records.
CallerFound FindCaller(const std::string& recordBytes, std::string_view callerName);

// The caller's record as the file holds it now.
CallerFound LoadCaller(const ScoreFile& file, std::string_view callerName);

// The whole records of the file as its bytes, in one read.
std::string LoadAllRecordBytes(const ScoreFile& file);

// LoadCaller and LoadAllRecordBytes in one read of the file.
std::string LoadCallerAndAllRecords(const ScoreFile& file, std::string_view callerName, CallerFound& found);

// Writes the game into the caller's record as the file holds it at that moment,
// found again by name under the file's lock: the game's counts less those loaded
// are added to it, and its best score is raised to the game's. With no record
// of the caller's name in the file, one is appended: the outcome's record on a
// first visit, else (the sysop deleted or renamed the record meanwhile) a record
// holding this game alone. Returns the number of the record written.
int16_t SaveGameOutcome(const ScoreFile& file, const GameOutcome& outcome);
