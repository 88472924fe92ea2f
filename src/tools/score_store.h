// The score file as the sysop's tools see it: opened where the door keeps it,
// held under the door's own fcntl lock for as long as the tool works on it, read
// whole and changed in place (never through a new file and a rename, which would
// leave a node that opened the old file writing into nothing, and a root cron job
// leaving a file the door's user cannot write), with dated backups beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/score_journal.h"
#include "records/scorefile.h"

namespace tools {

// The record's name without its trailing blanks.
std::string TrimmedName(const PlayerRecord& record);

class ScoreStore {
 public:
  ScoreStore() = default;
  ~ScoreStore();
  ScoreStore(const ScoreStore&) = delete;
  ScoreStore& operator=(const ScoreStore&) = delete;

  // Opens and locks the file at path and finishes an edit a journal beside it
  // tells of; false with a message when it cannot (a missing file is not
  // opened, and Missing() says so).
  bool Open(const std::string& path, std::string& message);
  bool Missing() const { return missing_; }

  // The file's bytes, its whole records (record n, as `list` numbers them, at
  // n - 1) and the bytes of a trailing partial one.
  const std::string& Bytes() const { return bytes_; }
  std::vector<PlayerRecord> Records() const { return PlayerRecordsOf(bytes_); }
  size_t PartialBytes() const { return bytes_.size() % kPlayerRecordSize; }

  // Writes a copy of the file beside it, ZORSCORE.YYYYMMDD-HHMMSS.BAK (UTC), with
  // the file's owner and mode; name receives its path.
  bool Backup(std::string& name, std::string& message);

  // Puts bytes in the file's place, in place: the records that differ written,
  // the file then cut to their length. Like WriteAt, through the journal, so an
  // edit stopped half-way is finished by the next program that opens the file.
  bool Rewrite(const std::string& bytes, std::string& message);

  // Writes bytes at an offset of the file, in place.
  bool WriteAt(size_t offset, const std::string& bytes, std::string& message);

 private:
  bool RollJournalForward(std::string& message);
  bool Edit(const ScoreEdit& edit, std::string& message);
  bool WriteJournal(const std::string& name, const ScoreEdit& edit, std::string& message);
  bool Apply(const ScoreEdit& edit);

  int fd_ = -1;
  bool missing_ = false;
  std::string path_;
  std::string bytes_;
};

}  // namespace tools
