// Writing, reading and finishing the score file's journal.
//
// The journal's bytes: "ZORJNL1\n", the new length (4 bytes), the number of
// pieces (4 bytes), each piece as its offset (4 bytes), its size (4 bytes) and
// its bytes, then a 64-bit FNV-1a checksum of everything before it; numbers
// little-endian.
#include "records/score_journal.h"

#include <algorithm>

#include "pc/services/dosfile.h"
#include "pc/services/program.h"
#include "records/scorefile.h"

namespace {

constexpr std::string_view kMagic = "ZORJNL1\n";
constexpr size_t kRecord = kPlayerRecordSize;

void PutU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutU64(std::string& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint64_t Checksum(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (char ch : bytes) {
    hash ^= static_cast<uint8_t>(ch);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Reads numbers off the front of the journal; false once it runs short.
struct Reader {
  std::string_view rest;
  bool Take(size_t size, std::string_view& out) {
    if (rest.size() < size) return false;
    out = rest.substr(0, size);
    rest.remove_prefix(size);
    return true;
  }
  bool U32(uint32_t& value) {
    std::string_view bytes;
    if (!Take(4, bytes)) return false;
    value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    return true;
  }
};

std::string ReadWhole(int handle) {
  std::string bytes;
  char buffer[65536];
  for (int n; (n = pc::DosRead(handle, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
  return bytes;
}

void CloseQuietly(int handle) {
  try {
    pc::DosClose(handle);
  } catch (const pc::RuntimeError&) {
  }
}

}  // namespace

std::string ScoreJournalName(const std::string& scoreFileName) {
  size_t dot = scoreFileName.find_last_of('.');
  size_t separator = scoreFileName.find_last_of("/\\");
  bool hasExtension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
  return (hasExtension ? scoreFileName.substr(0, dot) : scoreFileName) + ".JNL";
}

ScoreEdit EditBetween(const std::string& before, const std::string& after) {
  ScoreEdit edit;
  edit.length = static_cast<uint32_t>(after.size());
  for (size_t at = 0; at < after.size(); at += kRecord) {
    size_t size = std::min(kRecord, after.size() - at);
    if (at + size <= before.size() && before.compare(at, size, after, at, size) == 0) continue;
    bool joins = !edit.pieces.empty() && edit.pieces.back().offset + edit.pieces.back().bytes.size() == at;
    if (!joins) edit.pieces.push_back({static_cast<uint32_t>(at), ""});
    edit.pieces.back().bytes.append(after, at, size);
  }
  return edit;
}

std::string JournalBytes(const ScoreEdit& edit) {
  std::string out(kMagic);
  PutU32(out, edit.length);
  PutU32(out, static_cast<uint32_t>(edit.pieces.size()));
  for (const ScoreEdit::Piece& piece : edit.pieces) {
    PutU32(out, piece.offset);
    PutU32(out, static_cast<uint32_t>(piece.bytes.size()));
    out += piece.bytes;
  }
  PutU64(out, Checksum(out));
  return out;
}

bool EditFromJournal(std::string_view bytes, ScoreEdit& edit) {
  if (bytes.size() < kMagic.size() + 16 || bytes.substr(0, kMagic.size()) != kMagic) return false;
  std::string_view body = bytes.substr(0, bytes.size() - 8);
  std::string sum;
  PutU64(sum, Checksum(body));
  if (bytes.substr(body.size()) != sum) return false;
  Reader in{body.substr(kMagic.size())};
  uint32_t count = 0;
  edit = {};
  if (!in.U32(edit.length) || !in.U32(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    ScoreEdit::Piece piece;
    uint32_t size = 0;
    std::string_view data;
    if (!in.U32(piece.offset) || !in.U32(size) || !in.Take(size, data)) return false;
    piece.bytes = std::string(data);
    edit.pieces.push_back(std::move(piece));
  }
  return in.rest.empty();
}

std::string EditedBytes(std::string bytes, const ScoreEdit& edit) {
  for (const ScoreEdit::Piece& piece : edit.pieces) {
    size_t end = piece.offset + piece.bytes.size();
    if (bytes.size() < end) bytes.resize(end, '\0');
    bytes.replace(piece.offset, piece.bytes.size(), piece.bytes);
  }
  bytes.resize(edit.length, '\0');
  return bytes;
}

void RollScoreJournalForward(int scoreHandle, const std::string& scoreFileName) {
  std::string name = ScoreJournalName(scoreFileName);
  int journal;
  try {
    journal = pc::DosOpenIfPresent(name, pc::DosShare::DenyNone);
    if (journal < 0) return;
  } catch (const pc::RuntimeError& error) {
    if (error.number == pc::kErrFileNotFound) return;
    throw;
  }
  ScoreEdit edit;
  bool trusted = false;
  bool whole = false;
  try {
    trusted = pc::DosOwnerTrusted(journal, scoreHandle);
    whole = trusted && EditFromJournal(ReadWhole(journal), edit);
  } catch (...) {
    CloseQuietly(journal);
    throw;
  }
  pc::DosClose(journal);
  if (!trusted) return;
  if (whole) {
    for (const ScoreEdit::Piece& piece : edit.pieces) {
      pc::DosSeek(scoreHandle, static_cast<int32_t>(piece.offset), pc::DosWhence::Start);
      pc::DosWrite(scoreHandle, piece.bytes);
    }
    pc::DosSetLength(scoreHandle, static_cast<int32_t>(edit.length));
    pc::DosCommit(scoreHandle);
  }
  pc::DosDelete(name);
}
