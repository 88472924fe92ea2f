// The score file ZORSCORE.DAT: finding a caller's record, writing a game into it
// and loading every record for the standings.
//
// Several nodes share the file. Each operation holds an exclusive lock on the
// whole file from opening to closing, so counting the records and appending the
// next one happen as one step and no node reads a record another is writing.
#include "records/scorefile.h"

#include "pc/services/clock.h"
#include "pc/services/dosfile.h"
#include "pc/services/program.h"
#include "records/score_journal.h"
#include "text/little_endian.h"

namespace {

constexpr int16_t kMostRecords = INT16_MAX;
constexpr int32_t kLockWaitSeconds = kScoreLockWaitSeconds;
constexpr int32_t kSecondsPerDay = 86400;

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Seconds of the universal time of day: the lock wait counts its seconds in
// them, across midnight too.
int32_t SecondsOfDay() {
  pc::DosDateTime now = pc::DosUtcNow();
  return now.hour * 3600 + now.minute * 60 + now.second;
}

int32_t SecondsSince(int32_t start) { return (SecondsOfDay() - start + kSecondsPerDay) % kSecondsPerDay; }

// Closes a file on the way out of a failed operation; the first error is the
// one that counts, so a second one from closing is dropped.
void CloseAfterError(int handle) {
  try {
    pc::DosClose(handle);
  } catch (const pc::RuntimeError&) {
  }
}

// Waits until this program holds the file's lock, doing the file's whileLocked
// meanwhile. A lock that another program holds longer than kLockWaitSeconds is
// an error, as DOS reports a locked region: permission denied.
void LockScoreFile(int handle, const ScoreFile& file) {
  int32_t start = SecondsOfDay();
  while (!pc::DosTryLockFile(handle)) {
    if (file.whileLocked != nullptr) file.whileLocked();
    if (SecondsSince(start) > kLockWaitSeconds) {
      pc::RaiseError(pc::kErrPermissionDenied,
                     file.path + ": locked elsewhere for " + std::to_string(kLockWaitSeconds) + " s");
    }
  }
}

[[noreturn]] void RaiseNotARegularFile(const ScoreFile& file) {
  pc::RaiseError(pc::kErrPathFileAccess, file.path + ": not a regular file");
}

// Opens the file for reading and writing (created empty when missing), waits
// until this program holds the file's lock and finishes an edit of the sysop's
// tools that was stopped half-way. A device or a pipe in its place would take
// the records and keep none: that is a path/file access error.
int OpenScoreFile(const ScoreFile& file) {
  int handle = pc::DosOpen(file.path, pc::DosAccess::ReadWrite, pc::DosShare::Compatibility);
  try {
    if (pc::DosIsDevice(handle)) RaiseNotARegularFile(file);
    LockScoreFile(handle, file);
    RollScoreJournalForward(handle, file.path);
  } catch (...) {
    CloseAfterError(handle);
    throw;
  }
  return handle;
}

// Runs one operation on the open, locked score file and closes it, also when the
// operation fails.
template <typename Work>
void WithScoreFile(const ScoreFile& file, Work work) {
  int handle = OpenScoreFile(file);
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

std::string ReadAllRecords(int handle) { return ReadRecordBytes(handle, CountRecords(handle)); }

int16_t RecordsIn(const std::string& bytes) { return static_cast<int16_t>(bytes.size() / kPlayerRecordSize); }

const char* RecordIn(const std::string& bytes, int16_t n) {
  return bytes.data() + static_cast<size_t>(n - 1) * kPlayerRecordSize;
}

// The last record with the key's name, 0 when there is none.
int16_t FindByKey(const std::string& bytes, std::string_view key) {
  int16_t found = 0;
  for (int n = 1; n <= RecordsIn(bytes); ++n) {
    const char* record = RecordIn(bytes, static_cast<int16_t>(n));
    if (NameHasKey(std::string_view(record, kPlayerNameLength), key)) found = static_cast<int16_t>(n);
  }
  return found;
}

int16_t AtMost32767(int32_t count) { return static_cast<int16_t>(count > INT16_MAX ? INT16_MAX : count); }

// What the game adds to a count: the outcome's count less the one loaded.
int16_t Added(int16_t now, int16_t game, int16_t before) {
  return AtMost32767(static_cast<int32_t>(now) + game - before);
}

// The game's best total: the outcome's best when the game raised it, else the
// game's own total.
int16_t GameBest(const GameOutcome& outcome) {
  return outcome.record.hiScore > outcome.loaded.hiScore ? outcome.record.hiScore : outcome.gameTotal;
}

// The record to write when the file holds the caller's record now: that record
// with the game added, so games of the same caller on other nodes, and the
// sysop's edits meanwhile, all stay counted.
PlayerRecord WithTheGame(const PlayerRecord& now, const GameOutcome& outcome) {
  const CallerStatsData& was = outcome.loaded;
  const PlayerRecord& game = outcome.record;
  PlayerRecord record{FixedName(game.name), Added(now.won, game.won, was.won), Added(now.lost, game.lost, was.lost),
                      Added(now.tied, game.tied, was.tied), now.hiScore};
  int16_t best = GameBest(outcome);
  if (best > record.hiScore) record.hiScore = best;
  return record;
}

// The record to append when the file holds none of the caller's: a first
// visit's record, or, when the caller's record went away during the game
// (deleted or renamed by the sysop), a new record holding this game alone.
PlayerRecord NewRecord(const GameOutcome& outcome) {
  if (!outcome.hadRecord) return outcome.record;
  PlayerRecord none{FixedName(outcome.record.name)};
  PlayerRecord record = WithTheGame(none, outcome);
  record.hiScore = GameBest(outcome);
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
int16_t WriteOutcome(int handle, const GameOutcome& outcome) {
  std::string bytes = ReadAllRecords(handle);
  int16_t count = RecordsIn(bytes);
  int16_t n = FindByKey(bytes, NameKey(outcome.record.name));
  PlayerRecord record;
  if (n != 0) {
    record = WithTheGame(PlayerRecordFromBytes(RecordIn(bytes, n)), outcome);
  } else {
    if (count == kMostRecords) pc::RaiseError(pc::kErrOverflow);
    n = static_cast<int16_t>(count + 1);
    record = NewRecord(outcome);
  }
  WriteRecordAt(handle, n, record);
  return n;
}

}  // namespace

std::string FixedName(std::string_view name) {
  std::string fixed(name.substr(0, kPlayerNameLength));
  fixed.resize(kPlayerNameLength, ' ');
  return fixed;
}

std::string NameKey(std::string_view callerName) {
  return std::string(WithoutTrailingBlanks(FixedName(callerName)));
}

bool NameHasKey(std::string_view recordName, std::string_view key) {
  return WithoutTrailingBlanks(recordName) == key;
}

std::string PlayerRecordBytes(const PlayerRecord& record) {
  std::string bytes = FixedName(record.name);
  text::PutInt16(bytes, record.won);
  text::PutInt16(bytes, record.lost);
  text::PutInt16(bytes, record.tied);
  text::PutInt16(bytes, record.hiScore);
  return bytes;
}

PlayerRecord PlayerRecordFromBytes(const char* bytes) {
  PlayerRecord record;
  record.name.assign(bytes, kPlayerNameLength);
  record.won = text::Int16At(bytes + 25);
  record.lost = text::Int16At(bytes + 27);
  record.tied = text::Int16At(bytes + 29);
  record.hiScore = text::Int16At(bytes + 31);
  return record;
}

std::vector<PlayerRecord> PlayerRecordsOf(const std::string& bytes) {
  std::vector<PlayerRecord> records;
  records.reserve(bytes.size() / kPlayerRecordSize);
  for (size_t offset = 0; offset + kPlayerRecordSize <= bytes.size(); offset += kPlayerRecordSize) {
    records.push_back(PlayerRecordFromBytes(bytes.data() + offset));
  }
  return records;
}

int16_t AddOneGame(int16_t count) { return count < INT16_MAX ? static_cast<int16_t>(count + 1) : count; }

bool ScoreFileIsRegular(const ScoreFile& file) {
  int handle;
  try {
    handle = pc::DosOpen(file.path, pc::DosAccess::ReadWrite, pc::DosShare::Compatibility);
  } catch (const pc::RuntimeError& error) {
    if (error.number == pc::kErrPathFileAccess) return false;  // a directory
    throw;
  }
  bool device = pc::DosIsDevice(handle);
  pc::DosClose(handle);
  return !device;
}

CallerFound FindCaller(const std::string& recordBytes, std::string_view callerName) {
  CallerFound found;
  found.recordCount = RecordsIn(recordBytes);
  found.recordNo = FindByKey(recordBytes, NameKey(callerName));
  if (found.recordNo != 0) {
    PlayerRecord record = PlayerRecordFromBytes(RecordIn(recordBytes, found.recordNo));
    found.stats = {record.won, record.lost, record.tied, record.hiScore};
  }
  return found;
}

CallerFound LoadCaller(const ScoreFile& file, std::string_view callerName) {
  CallerFound found;
  LoadCallerAndAllRecords(file, callerName, found);
  return found;
}

std::string LoadAllRecordBytes(const ScoreFile& file) {
  std::string bytes;
  WithScoreFile(file, [&](int handle) { bytes = ReadAllRecords(handle); });
  return bytes;
}

std::string LoadCallerAndAllRecords(const ScoreFile& file, std::string_view callerName, CallerFound& found) {
  std::string bytes;
  WithScoreFile(file, [&](int handle) {
    bytes = ReadAllRecords(handle);
    found = FindCaller(bytes, callerName);
  });
  return bytes;
}

int16_t SaveGameOutcome(const ScoreFile& file, const GameOutcome& outcome) {
  int16_t written = 0;
  WithScoreFile(file, [&](int handle) { written = WriteOutcome(handle, outcome); });
  return written;
}
