// The league tool's files on the host: whole reads, writes that a reader (or
// binkd) never finds half done, moving a tossed file on, the league's lock, the
// key file and the log's league lines.
#pragma once

#include <string>
#include <vector>

namespace tools {

bool ReadWholeFile(const std::string& path, std::string& text, std::string& why);

// Writes text to path through a hidden temporary file (".name.tmp") in the same
// directory and a rename; mode for a new file. Durable, the text is on the disk
// before the rename (for what cannot be made again: a snapshot sent, the last
// sequence number); else the rename alone. False with the cause.
enum class Durability { kSynced, kRenamedOnly };
bool WriteFileByRename(const std::string& path, const std::string& text, std::string& why, unsigned mode = 0644,
                       Durability durability = Durability::kSynced);

// The names of the regular files in a directory, hidden ones left out, sorted.
bool FilesIn(const std::string& dir, std::vector<std::string>& names, std::string& why);

// Makes a directory and its parents when missing.
bool MakeDirectory(const std::string& dir, std::string& why);

// Moves the file into dir (made when missing) under its own name, or with ".1",
// ".2"... added when that name is taken. False with the cause.
bool MoveInto(const std::string& path, const std::string& dir, std::string& why);

// An exclusive lock on a file (made when missing), held while the value lives.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Take(const std::string& path, std::string& why);

 private:
  int fd_ = -1;
};

struct KeyPair {
  std::string publicKey;  // 32 bytes
  std::string secretKey;  // 64 bytes
};

// A new key pair, written to path (which must not exist) with mode 0600.
bool WriteNewKeyFile(const std::string& path, KeyPair& keys, std::string& why);
// Reads a key file; refused when group or others may read it.
bool ReadKeyFile(const std::string& path, KeyPair& keys, std::string& why);

// Appends a league line to the call log: time (UTC), node "-", the board's tag,
// "league", the event word and what it is about. A log that cannot be written
// is reported on stderr and stops nothing.
void LogLeagueEvent(const std::string& logPath, const std::string& tag, const std::string& event,
                    const std::string& detail);

// The time now, seconds since 1970.
long long SecondsNow();

}  // namespace tools
