// SHOWFILE: shows a screen file to the caller and on the local screen, one
// 1024-byte block at a time, with the page prompts and the caller's stop keys.
#include "door/show_file.h"

#include <string>

#include "door/call_log.h"
#include "door/file_access.h"
#include "door/console/input.h"
#include "door/console/local.h"
#include "door/console/output.h"
#include "door/serial/serial.h"
#include "door/session.h"
#include "door/status_line.h"
#include "pc/services/dosfile.h"
#include "pc/services/sysop_notes.h"

namespace {

constexpr int32_t kBlock = 1024;
constexpr std::string_view kAnsiClear = "\x1b[2J";

struct Display {
  int handle = -1;
  int32_t blockCount = 0;
  int32_t lastLength = 0;
  bool firstDone = false;
  size_t clearPosition = std::string::npos;
  int16_t savedLocal = 0;
};

// What became of the display after a piece.
enum class After { Next, Redisplay, Interrupted };

// A screen file the door looked for and could not find: the caller's screen goes
// on as ever, the sysop hears of it (the log, and his notes).
void NoteMissingScreen(const std::string& name) {
  std::string text = "screen file " + name + " not found in the door's directory";
  LogNote(text);
  pc::NoteForSysop(text);
}

// The screen file opened for reading: in ANSI mode its colour version (the
// name and a G) when that is there, else the plain one; -1 when the one chosen
// is missing. Each file found missing is noted.
int OpenChosenScreen(std::string_view name, pc::DosShare share) {
  if (DoorSession.AnsiMode == 1) {
    std::string colour = std::string(name) + "G";
    int handle = OpenIfPresent(colour, share);
    if (handle >= 0) return handle;
    NoteMissingScreen(colour);
  }
  int handle = OpenIfPresent(name, share);
  if (handle < 0) NoteMissingScreen(std::string(name));
  return handle;
}

// The first piece of the file may carry a paging marker and a clear sequence.
void ExamineFirstPiece(Display& d, std::string& piece) {
  d.firstDone = true;
  d.clearPosition = piece.find(kAnsiClear);
  if (!piece.empty() && piece[0] == '{') {
    piece[0] = '\0';
    DoorSession.PagingOn = 0;
  } else if (!piece.empty() && piece[0] == '@') {
    piece[0] = '\0';
    DoorSession.MoreStyle = 2;
  } else {
    DoorSession.MoreStyle = 1;
  }
}

// A key from either side during the display: Ctrl-K or Ctrl-X stops it, anything
// else is dropped. While non-stop, only a local key is looked at.
bool StopKeyWaiting() {
  if (PeekAnyKey() == 0) return false;
  int16_t last = 0;
  if (LocalKeyPeek() != 0) last = LocalKeyRead();
  if (DoorSession.NonStop == 0 && DoorSession.LocalMode == 0 && ComRxEmpty() == 0) {
    last = ComGetChar();
  }
  return last == kKeyCtrlK || last == kKeyCtrlX;
}

After ShowPiece(Display& d, std::string piece, bool completeLine) {
  if (!d.firstDone) ExamineFirstPiece(d, piece);
  if (DoorSession.LocalMode == 0) ComPutString(piece);
  if (d.clearPosition != std::string::npos) {
    piece.replace(d.clearPosition, kAnsiClear.size(), kAnsiClear.size(), '\0');
    d.clearPosition = std::string::npos;
    LocalClearWindow();
  }
  DoorSession.LocalMode = 1;
  DoorPrint(piece);
  DoorSession.LocalMode = d.savedLocal;
  if (completeLine) MorePrompt();
  if (DoorSession.RedisplayRequested != 0) {
    DoorSession.RedisplayRequested = 0;
    return After::Redisplay;
  }
  if (DoorSession.MoreStyle != 2 && StopKeyWaiting()) {
    DoorSession.LineCount = 0;
    DoorNewLine(1);
    return After::Interrupted;
  }
  return After::Next;
}

// Shows one block piece by piece; a piece ends after a line feed or at the end of
// the block, where the next block continues the line.
After ShowBlock(Display& d, const std::string& block) {
  size_t position = 0;
  while (position < block.size() && DoorSession.StopRequested == 0) {
    size_t lineFeed = block.find('\n', position);
    bool complete = lineFeed != std::string::npos;
    size_t end = complete ? lineFeed + 1 : block.size();
    After after = ShowPiece(d, block.substr(position, end - position), complete);
    if (after != After::Next) return after;
    position = end;
  }
  return After::Next;
}

std::string ReadBlock(const Display& d, int32_t k) {
  int32_t length = k == d.blockCount ? d.lastLength : kBlock;
  std::string block(static_cast<size_t>(length), '\0');
  pc::DosSeek(d.handle, (k - 1) * kBlock, pc::DosWhence::Start);
  int got = pc::DosRead(d.handle, block.data(), length);
  block.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return block;
}

void ShowBlocks(Display& d) {
  int32_t k = 1;
  while (k <= d.blockCount && DoorSession.StopRequested == 0) {
    After after = ShowBlock(d, ReadBlock(d, k));
    if (after == After::Interrupted) return;
    k = after == After::Redisplay ? 1 : k + 1;
  }
}

}  // namespace

void ShowFile(std::string_view name) {
  Display d;
  d.savedLocal = DoorSession.LocalMode;
  pc::DosShare share =
      DoorSession.NodeNumber != 0 ? pc::DosShare::DenyNone : pc::DosShare::Compatibility;
  d.handle = OpenChosenScreen(name, share);
  if (d.handle < 0) return;

  DoorNewLine(1);
  UpdateStatusClock();
  int32_t length = pc::DosFileLength(d.handle);
  d.blockCount = length / kBlock;
  d.lastLength = length - kBlock * d.blockCount;
  if (d.lastLength > 0) {
    ++d.blockCount;
  } else {
    d.lastLength = kBlock;
  }

  DoorColor("\x1b[0;1;33m");
  DoorSession.StopRequested = 0;
  DoorSession.PagingOn = 1;
  DoorSession.NonStop = 0;
  DoorSession.LineCount = 0;
  LocalShowCursor(0);

  ShowBlocks(d);

  pc::DosClose(d.handle);
  DoorSession.PagingOn = 0;
  DoorSession.StopRequested = 0;
  StatusLine(0);
  LocalShowCursor(1);
  DoorSession.MoreStyle = 0;
  DoorSession.RedisplayRequested = 0;
  DoorNewLine(1);
}
