// The score file ZORSCORE.DAT: finding the caller's record, writing it back and
// loading every record for the standings.
//
// Several nodes share the file. Each operation holds an exclusive lock on the
// whole file from opening to closing, so counting the records and appending the
// next one happen as one step and no node reads a record another is writing.
#include "records/scorefile.h"

#include "door/carrier.h"
#include "door/time_of_day.h"
#include "door/session.h"
#include "pc/services/dosfile.h"
#include "pc/services/program.h"
#include "records/board_files.h"
#include "records/score_journal.h"

CallerStatsData CallerStats;
int16_t callerRecordNo;
int16_t recordCount;
PlayerRecord recordBuffer;
int16_t gameTotal;
std::vector<PlayerRecord> PlayerTable;

namespace {

// The caller's record as the last LoadPlayer found it, which the game's counts
// in recordBuffer started from; found is false when the caller had none.
struct LoadedRecord {
  bool found = false;
  CallerStatsData stats;
};
LoadedRecord loaded;

constexpr int16_t kMostRecords = INT16_MAX;
constexpr int32_t kLockWaitSeconds = 10;  // how long another program may hold the lock

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

void PutInt16(std::string& bytes, int16_t value) {
  uint16_t bits = static_cast<uint16_t>(value);
  bytes.push_back(static_cast<char>(bits & 0xFF));
  bytes.push_back(static_cast<char>(bits >> 8));
}

int16_t GetInt16(const char* bytes) {
  uint16_t low = static_cast<uint8_t>(bytes[0]);
  uint16_t high = static_cast<uint8_t>(bytes[1]);
  return static_cast<int16_t>(low | (high << 8));
}

// Closes a file on the way out of a failed operation; the first error is the
// one that counts, so a second one from closing is dropped.
void CloseAfterError(int handle) {
  try {
    pc::DosClose(handle);
  } catch (const pc::RuntimeError&) {
  }
}

// Waits until this node holds the file's lock, watching the carrier meanwhile.
// A lock that another program holds longer than kLockWaitSeconds is an error,
// as DOS reports a locked region: permission denied.
void LockScoreFile(int handle) {
  int32_t start = GetTime();
  while (!pc::DosTryLockFile(handle)) {
    WatchCarrier();
    if (SecondsSince(start) > kLockWaitSeconds) {
      pc::RaiseError(pc::kErrPermissionDenied, ScoreFileName() + ": locked elsewhere for " +
                                                   std::to_string(kLockWaitSeconds) + " s");
    }
  }
}

[[noreturn]] void RaiseNotARegularFile() {
  pc::RaiseError(pc::kErrPathFileAccess, std::string(ScoreFileName()) + ": not a regular file");
}

// Opens ZORSCORE.DAT for reading and writing (created empty when missing),
// waits until this node holds the file's lock and finishes an edit of the
// sysop's tools that was stopped half-way. A device or a pipe in its place
// would take the records and keep none: that is a path/file access error.
int OpenScoreFile() {
  int handle = pc::DosOpen(ScoreFileName(), pc::DosAccess::ReadWrite, pc::DosShare::Compatibility);
  try {
    if (pc::DosIsDevice(handle)) RaiseNotARegularFile();
    LockScoreFile(handle);
    RollScoreJournalForward(handle, ScoreFileName());
  } catch (...) {
    CloseAfterError(handle);
    throw;
  }
  return handle;
}

// Runs one operation on the open, locked score file and closes it, also when the
// operation fails.
template <typename Work>
void WithScoreFile(Work work) {
  int handle = OpenScoreFile();
  try {
    work(handle);
  } catch (...) {
    CloseAfterError(handle);
    throw;
  }
  pc::DosClose(handle);
}

// The number of whole records; the bytes of a trailing partial record do not count.
int16_t CountRecords(int handle) {
  int32_t records = pc::DosFileLength(handle) / kPlayerRecordSize;
  if (records > kMostRecords) pc::RaiseError(pc::kErrOverflow);
  return static_cast<int16_t>(records);
}

// The bytes of records 1 to count in one read (fewer if the file ends sooner),
// whole records only.
std::string ReadRecordBytes(int handle, int16_t count) {
  std::string bytes(static_cast<size_t>(count) * kPlayerRecordSize, '\0');
  pc::DosSeek(handle, 0, pc::DosWhence::Start);
  int got = 0;
  while (got < static_cast<int>(bytes.size())) {
    int n = pc::DosRead(handle, bytes.data() + got, static_cast<int>(bytes.size()) - got);
    if (n <= 0) break;
    got += n;
  }
  bytes.resize(static_cast<size_t>(got / kPlayerRecordSize) * kPlayerRecordSize);
  return bytes;
}

std::vector<PlayerRecord> RecordsOf(const std::string& bytes) {
  std::vector<PlayerRecord> records;
  records.reserve(bytes.size() / kPlayerRecordSize);
  for (size_t offset = 0; offset < bytes.size(); offset += kPlayerRecordSize) {
    records.push_back(PlayerRecordFromBytes(bytes.data() + offset));
  }
  return records;
}

int16_t RecordsIn(const std::string& bytes) { return static_cast<int16_t>(bytes.size() / kPlayerRecordSize); }

// The caller's record in the file as read just now (the last one with the
// caller's name), 0 when there is none.
int16_t FindByName(const std::string& bytes, std::string_view key) {
  int16_t found = 0;
  for (int n = 1; n <= RecordsIn(bytes); ++n) {
    const char* record = bytes.data() + static_cast<size_t>(n - 1) * kPlayerRecordSize;
    if (NameHasKey(std::string_view(record, kPlayerNameLength), key)) found = static_cast<int16_t>(n);
  }
  return found;
}

// Finds the caller's record (the last one with the caller's name) and loads it.
void TakeCallerFrom(const std::string& bytes) {
  recordCount = RecordsIn(bytes);
  callerRecordNo = FindByName(bytes, CallersNameKey());
  if (callerRecordNo != 0) {
    const char* record = bytes.data() + static_cast<size_t>(callerRecordNo - 1) * kPlayerRecordSize;
    CallerStats = {GetInt16(record + 25), GetInt16(record + 27), GetInt16(record + 29), GetInt16(record + 31)};
  }
  loaded = {callerRecordNo != 0, CallerStats};
}

void FindCaller(int handle) { TakeCallerFrom(ReadRecordBytes(handle, CountRecords(handle))); }

int16_t AtMost32767(int32_t count) { return static_cast<int16_t>(count > INT16_MAX ? INT16_MAX : count); }

// What the game adds to a count: recordBuffer's count less the one loaded.
int16_t Added(int16_t now, int16_t game, int16_t before) {
  return AtMost32767(static_cast<int32_t>(now) + game - before);
}

// The game's best total: recordBuffer's best when the game raised it, else the
// game's own total.
int16_t GameBest() {
  return recordBuffer.hiScore > loaded.stats.hiScore ? recordBuffer.hiScore : gameTotal;
}

// The record to write when the file holds the caller's record now: that record
// with the game added, so games of the same caller on other nodes, and the
// sysop's edits meanwhile, all stay counted.
PlayerRecord WithTheGame(const PlayerRecord& now) {
  const CallerStatsData& was = loaded.stats;
  PlayerRecord record{FixedName(recordBuffer.name), Added(now.won, recordBuffer.won, was.won),
                      Added(now.lost, recordBuffer.lost, was.lost), Added(now.tied, recordBuffer.tied, was.tied),
                      now.hiScore};
  int16_t best = GameBest();
  if (best > record.hiScore) record.hiScore = best;
  return record;
}

// The record to append when the file holds none of the caller's: a first
// visit's recordBuffer, or, when the caller's record went away during the game
// (deleted or renamed by the sysop), a new record holding this game alone.
PlayerRecord NewRecord() {
  if (!loaded.found) return recordBuffer;
  PlayerRecord none{FixedName(recordBuffer.name)};
  PlayerRecord record = WithTheGame(none);
  record.hiScore = GameBest();
  return record;
}

// Writes one record at its place; an append that cannot be written whole is cut
// off again by the file service, so the file keeps its old length.
void WriteRecordAt(int handle, int16_t n, const PlayerRecord& record) {
  pc::DosSeek(handle, static_cast<int32_t>(n - 1) * kPlayerRecordSize, pc::DosWhence::Start);
  pc::DosWrite(handle, PlayerRecordBytes(record));
}

// Finds the caller's record by name in the file as it is under the lock now
// (other nodes and the sysop's tools may have changed it since the game began)
// and writes the game into it, or appends a record when there is none.
void WriteCaller(int handle) {
  std::string bytes = ReadRecordBytes(handle, CountRecords(handle));
  int16_t count = RecordsIn(bytes);
  int16_t n = FindByName(bytes, WithoutTrailingBlanks(FixedName(recordBuffer.name)));
  PlayerRecord record;
  if (n != 0) {
    record = WithTheGame(PlayerRecordFromBytes(bytes.data() + static_cast<size_t>(n - 1) * kPlayerRecordSize));
  } else {
    if (count == kMostRecords) pc::RaiseError(pc::kErrOverflow);
    n = static_cast<int16_t>(count + 1);
    record = NewRecord();
  }
  WriteRecordAt(handle, n, record);
  loaded = {true, {recordBuffer.won, recordBuffer.lost, recordBuffer.tied, recordBuffer.hiScore}};
  recordCount = n;
}

void ReadTable(int handle) {
  PlayerTable = RecordsOf(ReadRecordBytes(handle, CountRecords(handle)));
  recordCount = static_cast<int16_t>(PlayerTable.size());
}

}  // namespace

std::string FixedName(std::string_view name) {
  std::string fixed(name.substr(0, kPlayerNameLength));
  fixed.resize(kPlayerNameLength, ' ');
  return fixed;
}

std::string CallersNameKey() { return std::string(WithoutTrailingBlanks(FixedName(DoorSession.FullName))); }

bool NameHasKey(std::string_view recordName, std::string_view key) {
  return WithoutTrailingBlanks(recordName) == key;
}

bool IsCallersName(std::string_view recordName) { return NameHasKey(recordName, CallersNameKey()); }

std::string PlayerRecordBytes(const PlayerRecord& record) {
  std::string bytes = FixedName(record.name);
  PutInt16(bytes, record.won);
  PutInt16(bytes, record.lost);
  PutInt16(bytes, record.tied);
  PutInt16(bytes, record.hiScore);
  return bytes;
}

PlayerRecord PlayerRecordFromBytes(const char* bytes) {
  PlayerRecord record;
  record.name.assign(bytes, kPlayerNameLength);
  record.won = GetInt16(bytes + 25);
  record.lost = GetInt16(bytes + 27);
  record.tied = GetInt16(bytes + 29);
  record.hiScore = GetInt16(bytes + 31);
  return record;
}

bool ScoreFileIsRegular() {
  int handle;
  try {
    handle = pc::DosOpen(ScoreFileName(), pc::DosAccess::ReadWrite, pc::DosShare::Compatibility);
  } catch (const pc::RuntimeError& error) {
    if (error.number == pc::kErrPathFileAccess) return false;  // a directory
    throw;
  }
  bool device = pc::DosIsDevice(handle);
  pc::DosClose(handle);
  return !device;
}

void CreatePlayerTable() { PlayerTable.assign(1, PlayerRecord{FixedName("")}); }

void LoadPlayer() {
  callerRecordNo = 0;
  CallerStats = {};
  WithScoreFile(FindCaller);
}

void SavePlayer() { WithScoreFile(WriteCaller); }

void LoadAllPlayers() { WithScoreFile(ReadTable); }

std::string LoadAllRecordBytes() {
  std::string bytes;
  WithScoreFile([&](int handle) { bytes = ReadRecordBytes(handle, CountRecords(handle)); });
  recordCount = RecordsIn(bytes);
  return bytes;
}

std::string LoadPlayerAndAllRecords() {
  callerRecordNo = 0;
  CallerStats = {};
  std::string bytes;
  WithScoreFile([&](int handle) {
    bytes = ReadRecordBytes(handle, CountRecords(handle));
    TakeCallerFrom(bytes);
  });
  return bytes;
}

int16_t AddOneGame(int16_t count) { return count < INT16_MAX ? static_cast<int16_t>(count + 1) : count; }

void ResetRecordsState() {
  CallerStats = {};
  callerRecordNo = 0;
  recordCount = 0;
  recordBuffer = {};
  gameTotal = 0;
  loaded = {};
  PlayerTable.clear();
}
