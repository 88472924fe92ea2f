// Host files of the league tool, by POSIX calls.
#include "tools/league_disk.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "league/packet_text.h"
#include "pc/services/dosfile.h"
#include "pc/services/program.h"

namespace tools {

namespace {

// Gives the league tool its host file operations and, built on them, its key files and its lines
// in the call log. Functions that can fail return false and put the cause in why; for POSIX calls
// that text comes from errno, so it is built before any close or unlink that could change errno.
// Files are replaced by writing a temporary one and renaming it, while a key file is created
// directly and only if its name is free.
std::string Cause(const std::string& path) { return path + ": " + std::strerror(errno); }

// A write may take fewer bytes than offered, so the loop goes on from done: with 10 bytes and a
// first write of 6, the next offers 4 from offset 6. A result of 0 counts as failure, which keeps
// the loop from spinning.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// Keeps the slash, so "out/a" gives "out/" and "/a" gives "/".
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// First line of a key file; changing it makes ReadKeyFile refuse the files already written.
const char* KeyMagic = "ZORBELLA-KEY 1";

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& text, std::string& why) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = Cause(path);
    return false;
  }
  // Cleared only once the file is open: a failed open leaves the caller's text alone, a failed
  // read leaves a partial one.
  text.clear();
  char buffer[65536];
  while (true) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      why = Cause(path);
      close(fd);
      return false;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return true;
}

bool WriteFileByRename(const std::string& path, const std::string& text, std::string& why, unsigned mode,
                       Durability durability) {
  // The same directory keeps the rename within one file system, and the leading dot makes FilesIn
  // pass over an unfinished file.
  std::string temporary = DirectoryOf(path) + "." + BaseName(path) + ".tmp";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    why = Cause(temporary);
    return false;
  }
  // Syncing must come before the rename, or a crash could leave the final name on a file whose
  // data never reached the disk.
  if (!WriteAll(fd, text) || (durability == Durability::kSynced && fsync(fd) != 0)) {
    why = Cause(temporary);
    close(fd);
    unlink(temporary.c_str());
    return false;
  }
  close(fd);
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    why = Cause(path);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool FilesIn(const std::string& dir, std::vector<std::string>& names, std::string& why) {
  names.clear();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    std::string name = entry.path().filename().string();
    std::error_code kind;
    // The separate error code means an entry that cannot be examined is skipped without failing
    // the whole listing.
    if (name.empty() || name[0] == '.' || !entry.is_regular_file(kind)) continue;
    names.push_back(name);
  }
  if (error) {
    why = dir + ": " + error.message();
    return false;
  }
  std::sort(names.begin(), names.end());
  return true;
}

bool MakeDirectory(const std::string& dir, std::string& why) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  // The error code decides, because create_directories also returns false when the directory
  // already exists.
  if (!error) return true;
  why = dir + ": " + error.message();
  return false;
}

bool MoveInto(const std::string& path, const std::string& dir, std::string& why) {
  if (!MakeDirectory(dir, why)) return false;
  std::string target = dir + "/" + BaseName(path);
  // A rename would silently replace an existing target, so names are tried in turn: "a", "a.1",
  // "a.2".
  for (int n = 1; access(target.c_str(), F_OK) == 0; ++n) target = dir + "/" + BaseName(path) + "." + std::to_string(n);
  if (rename(path.c_str(), target.c_str()) == 0) return true;
  why = Cause(path);
  return false;
}

FileLock::~FileLock() {
  // Closing the descriptor releases the lock; the lock file itself stays.
  if (fd_ >= 0) close(fd_);
}

bool FileLock::Take(const std::string& path, std::string& why) {
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // Without LOCK_NB this waits until another holder lets go.
  if (fd_ < 0 || flock(fd_, LOCK_EX) != 0) {
    why = Cause(path);
    return false;
  }
  return true;
}

bool WriteNewKeyFile(const std::string& path, KeyPair& keys, std::string& why) {
  if (!league::CryptoReady()) {
    why = "libsodium cannot start";
    return false;
  }
  unsigned char pub[32];
  unsigned char sec[64];
  league::MakeKeyPair(pub, sec);
  keys = {std::string(reinterpret_cast<char*>(pub), 32), std::string(reinterpret_cast<char*>(sec), 64)};
  // O_EXCL makes the check and the creation one step, so an existing key survives.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = errno == EEXIST ? path + ": already there (a key pair is never overwritten)" : Cause(path);
    return false;
  }
  std::string text = std::string(KeyMagic) + "\npublic " + league::HexOf(keys.publicKey) + "\nsecret " +
                     league::HexOf(keys.secretKey) + "\n";
  // The mode given to open is cut by the umask; fchmod sets exactly 0600.
  bool written = fchmod(fd, 0600) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  if (!written) why = Cause(path);
  close(fd);
  // A partial file left here would make the next attempt fail on O_EXCL.
  if (!written) unlink(path.c_str());
  return written;
}

bool ReadKeyFile(const std::string& path, KeyPair& keys, std::string& why) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    why = Cause(path);
    return false;
  }
  // Only the read bits count: 0640 is refused, 0600 passes.
  if ((status.st_mode & (S_IRGRP | S_IROTH)) != 0) {
    why = path + ": group or others may read it (chmod 600 " + path + ")";
    return false;
  }
  std::string text;
  if (!ReadWholeFile(path, text, why)) return false;
  league::LineReader lines(text);
  std::string_view magic, pub, sec;
  bool read = lines.Next(magic) && magic == KeyMagic && lines.Next(pub) && lines.Next(sec) && lines.AtEnd() &&
              pub.substr(0, 7) == "public " && sec.substr(0, 7) == "secret ";
  // The hex is cut out only when the layout matched, since substr(7) throws on a shorter line.
  auto publicKey = read ? league::BytesOfHex(pub.substr(7)) : std::nullopt;
  auto secretKey = read ? league::BytesOfHex(sec.substr(7)) : std::nullopt;
  // The last 32 bytes of a libsodium signing secret key are its public key, so halves from
  // different pairs are refused. The size tests come first to keep substr(32) in range.
  if (!publicKey || !secretKey || publicKey->size() != 32 || secretKey->size() != 64 ||
      secretKey->substr(32) != *publicKey) {
    why = path + ": not a key file of zorbella league keygen";
    return false;
  }
  keys = {*publicKey, *secretKey};
  return true;
}

long long SecondsNow() { return static_cast<long long>(std::time(nullptr)); }

void LogLeagueEvent(const std::string& logPath, const std::string& tag, const std::string& event,
                    const std::string& detail) {
  // An empty path turns logging off.
  if (logPath.empty()) return;
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &parts);
  // The call log's leading fields: time, node, board, event, caller, address.
  std::string line = std::string(stamp) + "\t-\t" + (tag.empty() ? "-" : tag) + "\tleague-" + event + "\t-\t-\t" +
                     detail + "\n";
  try {
    pc::HostFileAppend(logPath, line);  // whole or not at all, under the log's lock
  } catch (const pc::RuntimeError& error) {
    std::fprintf(stderr, "zorbella league: %s\n", (error.detail.empty() ? logPath : error.detail).c_str());
  }
}

}  // namespace tools
