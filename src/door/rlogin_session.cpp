// The session source of a call from a board over rlogin.
#include "door/rlogin_session.h"

#include "door/call_log.h"

#include "door/console/output.h"
#include "door/time_of_day.h"
#include "door/host_config.h"
#include "door/door_startup.h"
#include "door/node_number.h"
#include "door/serial/serial.h"
#include "door/session.h"
#include "door/startup_seed.h"
#include "pc/services/dos.h"
#include "pc/services/line_facts.h"
#include "pc/services/program.h"
#include "pc/services/sysop_notes.h"
#include "text/ascii_case.h"

namespace {

constexpr int kCom1 = 0;
constexpr int32_t kHostPortSpeed = 115200;
constexpr int32_t kDefaultConnectSpeed = 115200;
constexpr int16_t kHostPageLength = 24;
constexpr char kLocalBoard[] = "LOCAL";
constexpr char kBoardsDirectory[] = "BOARDS";

constexpr char kAccessDenied[] = "Access denied";
constexpr char kNodesBusy[] = "All nodes are busy; please call again later.";
constexpr char kNotSetUp[] = "This door server is not set up; please call again later.";
constexpr char kBadHandshake[] = "Bad rlogin handshake.";
constexpr size_t kLongestAlias = 25;  // what a score record keeps of a name

std::string Fact(const pc::LineFacts& facts, const std::string& name) {
  auto it = facts.find(name);
  return it == facts.end() ? "" : it->second;
}

std::string PeerAddress() { return Fact(pc::SerialLineFacts(kCom1), "peer.address"); }

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The port the caller is on: COM1, whatever the speed (a socket has none). The
// call taken at the end says so (BoardCall).
void OpenRloginPort() {
  if (ComOpen(0, kHostPortSpeed, 0, 0) == 0 && ComSetLine(0, 8) == 0) return;
  ComClose();
  pc::NoteForSysop("rlogin call on COM1, but COM1 has no usable line");
  pc::EndProgram(1);
}

// The handshake's facts once it is over: received, refused, or "awaited" still
// when it did not come in time. A caller who hangs up first ends the program.
pc::LineFacts AwaitHandshake() {
  int32_t start = GetTime();
  for (;;) {
    pc::LineFacts facts = pc::SerialLineFacts(kCom1);
    if (Fact(facts, "rlogin.handshake") != "awaited") return facts;
    if (SecondsSince(start) >= kHandshakeWaitSeconds) return facts;
    if (!ComCarrierUp()) {
      ComClose();
      ReportRefusal("the connection closed", "no handshake", PeerAddress());
      pc::EndProgram(1);
    }
  }
}

// Takes what the client still sends until the clock's next second (the line
// drops it), so that closing the connection with bytes unread cannot reset it
// before the client has read the refusal.
void TakeWhatIsLeft() {
  int32_t start = GetTime();
  while (SecondsSince(start) < 1 && ComCarrierUp()) {
  }
}

HostConfigData ReadHostConfigOrRefuse() {
  ReadResult<HostConfigData> read = ReadHostConfig(kHostConfigName);
  if (read) return *read.value;
  pc::NoteForSysop(read.failure.File + ": " + read.failure.Detail);
  RefuseCall(kNotSetUp, "no usable " + std::string(kHostConfigName));
}

// The board the caller comes from, when the handshake gives one that may call
// from this address; refused alike for every way it may not.
const HostBoard& BoardOrRefuse(const HostConfigData& config, const pc::LineFacts& facts, std::string& alias) {
  std::string serverUser = Fact(facts, "rlogin.server_user");
  std::string who = "\"" + serverUser + "\"";
  std::string tag;
  if (!SplitServerUser(serverUser, tag, alias)) RefuseCall(kAccessDenied, who + ": no [TAG]alias");
  const HostBoard* board = FindBoard(config, tag);
  if (!board) RefuseCall(kAccessDenied, who + ": no board " + text::AsciiCapitals(tag));
  if (!board->Secret.empty() && Fact(facts, "rlogin.client_user") != board->Secret) {
    RefuseCall(kAccessDenied, who + ": wrong secret");
  }
  if (!AddressAllowed(*board, PeerAddress())) RefuseCall(kAccessDenied, who + ": address not allowed");
  // The record keeps 25 characters of a name: two longer aliases that agree in
  // those would share one record.
  if (alias.size() > kLongestAlias) {
    std::string longest = std::to_string(kLongestAlias) + " characters";
    RefuseCall("Your name is longer than " + longest + "; please call with a shorter one.",
               who + ": alias longer than " + longest);
  }
  return *board;
}

int16_t NodeOrRefuse(int16_t nodes) {
  int16_t node = TakeNodeNumber(nodes);
  if (node > 0) return node;
  if (node < 0) {
    pc::NoteForSysop("cannot make the directory NODES for the node lock files");
    RefuseCall(kNotSetUp, "no node lock files");
  }
  RefuseCall(kNodesBusy, "all " + std::to_string(nodes) + " nodes busy");
}

int32_t ConnectSpeed(const std::string& speed) {
  if (speed.empty() || speed.size() > 9) return kDefaultConnectSpeed;
  int32_t value = std::stoi(speed);
  return value > 0 ? value : kDefaultConnectSpeed;
}

// The caller's names: the alias as the board knows him, shown as it is.
void TakeAlias(const std::string& alias, CallData& s) {
  s.FullName = alias;
  size_t blank = alias.find(' ');
  s.FirstName = alias.substr(0, blank);
  s.LastName = blank == std::string::npos ? "" : alias.substr(blank + 1);
}

// The call the handshake and the board describe: on COM1, at the client's
// speed, for the board's minutes.
CallData BoardCall(const HostBoard& board, const std::string& alias, const pc::LineFacts& facts, int16_t node) {
  CallData s;
  TakeAlias(alias, s);
  s.ComPort = 1;
  s.PortSpeed = kHostPortSpeed;
  s.MinutesAllowed = board.Minutes;
  s.NodeNumber = node;
  s.ConnectSpeed = ConnectSpeed(Fact(facts, "rlogin.speed"));
  s.AnsiMode = IsAnsiTerminal(Fact(facts, "rlogin.terminal")) ? 1 : 0;
  s.PageLength = kHostPageLength;
  return s;
}

// The call put in place, with the board it comes from.
void TakeBoardCall(const CallData& call, const HostBoard& board) {
  TakeCall(call);
  DoorSession.BbsName = board.Name;
  DoorSession.BoardTag = board.Tag;
  DoorSession.BoardDirectory = std::string(kBoardsDirectory) + "\\" + board.Tag;
}

// The caller's terminal speaks UTF-8 when his board says so for all its
// callers, or the handshake's terminal type says so for this one; the line then
// sends the door's CP437 as UTF-8 and reads his UTF-8 back as CP437.
void TakeCallersCharset(const HostBoard& board, const pc::LineFacts& facts) {
  if (!board.Utf8 && !IsUtf8Terminal(Fact(facts, "rlogin.terminal"))) return;
  if (pc::TurnOnLineOption(kCom1, "utf8")) return;
  pc::NoteForSysop("a UTF-8 caller on COM1, but its line cannot speak UTF-8");
}

// The board's own directory, made on its first call.
void MakeBoardDirectory() {
  if (pc::DosMakeDirectory(kBoardsDirectory) && pc::DosMakeDirectory(DoorSession.BoardDirectory)) return;
  pc::RaiseError(pc::kErrPathNotFound);
}

}  // namespace

bool IsRloginCall() { return !Fact(pc::SerialLineFacts(kCom1), "rlogin.handshake").empty(); }

void StartRloginCall() {
  DoorSession.LocalMode = 1;
  BindLocalFlag(&DoorSession.LocalMode);
  BeginDoorStart();
  OpenRloginPort();
  HostConfigData config = ReadHostConfigOrRefuse();
  pc::LineFacts facts = AwaitHandshake();
  std::string stage = Fact(facts, "rlogin.handshake");
  if (stage == "awaited") {
    std::string within = "within " + std::to_string(kHandshakeWaitSeconds) + " seconds";
    RefuseCall("No rlogin handshake " + within + ".", "no handshake " + within);
  }
  if (stage != "received") RefuseCall(kBadHandshake, Fact(facts, "rlogin.error"));
  std::string alias;
  const HostBoard& board = BoardOrRefuse(config, facts, alias);
  int16_t node = NodeOrRefuse(config.Nodes);
  TakeCallersCharset(board, facts);
  ComPutChar(0);
  TakeBoardCall(BoardCall(board, alias, facts, node), board);
  MakeBoardDirectory();
  SeedAtStartup();
  FinishDoorStart();
}

// A client that has already gone is only reported: sending to it would end the
// program as a lost carrier.
void RefuseCall(const std::string& reason, const std::string& detail) {
  if (ComCarrierUp()) {
    ComPutChar(1);
    ComPutString(reason + "\r\n");
    TakeWhatIsLeft();
  }
  ComClose();
  ReportRefusal(reason, detail, PeerAddress());
  pc::EndProgram(1);
}

void ReportRefusal(const std::string& reason, const std::string& detail, const std::string& peerAddress) {
  std::string from = peerAddress.empty() ? "an unknown address" : peerAddress;
  pc::NoteForSysop("refused a call from " + from + ": " + reason + " (" + detail + ")");
  LogRefusal(reason + " (" + detail + ")");
}

bool SplitServerUser(const std::string& serverUser, std::string& tag, std::string& alias) {
  if (serverUser.empty() || serverUser[0] != '[') {
    tag = kLocalBoard;
    alias = serverUser;
    return !alias.empty();
  }
  size_t close = serverUser.find(']');
  if (close == std::string::npos) return false;
  tag = serverUser.substr(1, close - 1);
  alias = serverUser.substr(close + 1);
  return IsBoardTag(tag) && !alias.empty();
}

bool IsUtf8Terminal(const std::string& terminal) {
  std::string name = text::AsciiLowerCase(terminal);
  return name.find("utf8") != std::string::npos || name.find("utf-8") != std::string::npos;
}

bool IsAnsiTerminal(const std::string& terminal) {
  // "unknown" and "cterm" as ENiGMA's rlogin modules name the terminal program
  // of a caller, whose terminal ENiGMA already drives with ANSI.
  static const char* const kExact[] = {"ansi", "ansi-bbs", "pc-ansi", "vt100", "vt102", "vt220",
                                       "linux", "syncterm", "cterm", "unknown"};
  static const char* const kFamilies[] = {"xterm", "screen", "tmux"};
  if (IsUtf8Terminal(terminal)) return true;  // a UTF-8 terminal of a board's caller is an ANSI one
  std::string name = text::AsciiLowerCase(terminal);
  for (const char* exact : kExact)
    if (name == exact) return true;
  for (const char* family : kFamilies)
    if (StartsWith(name, family)) return true;
  return false;
}
