// The journal of an edit of ZORSCORE.DAT in place: the sysop's tools change the
// file itself (nodes hold it open and locked), and an edit of several writes that
// is stopped half-way would leave a file that is neither the old one nor the new.
// So what the edit will write goes first, synced, into ZORSCORE.JNL beside the
// file; the edit follows; the journal is then removed. Whoever next holds the
// file's lock and finds a whole journal finishes the edit from it; a journal that
// is not whole was stopped before the edit began, and is dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// An edit: bytes written at offsets, then the file's new length.
struct ScoreEdit {
  struct Piece {
    uint32_t offset = 0;
    std::string bytes;
  };
  std::vector<Piece> pieces;
  uint32_t length = 0;
};

// The journal's name beside the score file of that name (a DOS or a host name).
std::string ScoreJournalName(const std::string& scoreFileName);

// The edit that turns the file's bytes before into after: the runs of records
// that differ, and after's length.
ScoreEdit EditBetween(const std::string& before, const std::string& after);

// The journal's bytes for an edit, ending with a checksum of all before it; and
// the edit back from them, false when they are not a whole journal.
std::string JournalBytes(const ScoreEdit& edit);
bool EditFromJournal(std::string_view bytes, ScoreEdit& edit);

// The file's bytes with the edit made.
std::string EditedBytes(std::string bytes, const ScoreEdit& edit);

// Finishes an edit a journal beside the open, locked score file tells of, and
// removes the journal; does nothing when there is none. A journal of another
// user (not root, not the program's, not the score file's owner) is ignored.
void RollScoreJournalForward(int scoreHandle, const std::string& scoreFileName);
