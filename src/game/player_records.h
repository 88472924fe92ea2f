// The game's view of the score file: the caller's working statistics, the
// caller's record number, the number of records, the record buffer and the
// standings table, filled from and saved through the score file of the current
// call (records/scorefile.h): the door's ZORSCORE.DAT, or a board's own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/scorefile.h"
#include "records/standings_model.h"

extern CallerStatsData CallerStats;
extern int16_t callerRecordNo;
extern int16_t recordCount;
extern PlayerRecord recordBuffer;
// Entries 1 to recordCount are PlayerTable[0] to PlayerTable[recordCount - 1].
extern std::vector<PlayerRecord> PlayerTable;

// ZORSCORE.DAT of the current call: the door's, or the board's own on a board's
// call; a wait for its lock watches the carrier.
std::string ScoreFileName();
ScoreFile CallersScoreFile();

// The caller's name (FullName of DoorSession) as records are compared with it,
// and whether a record's name (blank-filled) names the caller.
std::string CallersNameKey();
bool IsCallersName(std::string_view recordName);

// False when the call's score file is no file on the disk (records/scorefile.h).
bool ScoreFileIsRegular();

// Makes PlayerTable hold one empty entry (program start).
void CreatePlayerTable();
// Finds the caller's record and loads CallerStats, callerRecordNo and recordCount.
void LoadPlayer();
// Writes recordBuffer (the game's counts and best) into the caller's record as
// the file holds it at that moment; recordCount becomes the record's number.
// The game's total (GameState.callerTotal) is the best score of a record made
// anew for the game when the caller's own went away during it.
void SavePlayer();
// Loads every record into PlayerTable and sets recordCount.
void LoadAllPlayers();
// The whole records of the file as its bytes, in one read: recordCount set as
// LoadAllPlayers sets it, PlayerTable left alone.
std::string LoadAllRecordBytes();
// LoadPlayer and LoadAllRecordBytes in one read of the file.
std::string LoadPlayerAndAllRecords();

// The standings of the call's score file, with recordCount set; and the same
// with the caller's record loaded in the same read, as LoadPlayer loads it.
Standings LoadStandings();
Standings LoadStandingsWithCaller();

// The bulletins and the standings page of the records now in the file.
void WritePlainBulletin(const std::string& path);
void WriteAnsiBulletin(const std::string& path);
std::string StandingsPageText(const std::string& boardName, const std::string& writtenAt);
void WriteStandingsPage(const std::string& path, const std::string& boardName);

// Puts the records' program-wide state back to its start value.
void ResetRecordsState();
