// A call from a board over rlogin, with no drop file: the session source that
// builds DoorSession from the client's handshake and ZORHOST.CFG, and the
// refusal of a call that may not play.
#pragma once

#include <cstdint>
#include <string>

// The host configuration's name, in the door's directory.
constexpr char kHostConfigName[] = "ZORHOST.CFG";
// How long the door waits for the client's handshake.
constexpr int32_t kHandshakeWaitSeconds = 10;

// True when COM1's line speaks rlogin: the call comes from a board, not a BBS
// that wrote a drop file.
bool IsRloginCall();

// Starts the door for the rlogin caller, in place of ReadDoorConfig and InitDoor:
// waits for the handshake, reads ZORHOST.CFG, checks the board, its secret and
// the caller's address, takes a node, accepts the call and fills DoorSession.
// Any of these failing refuses the call (RefuseCall), with nothing written.
void StartRloginCall();

// Refuses the call: the byte 1 and the reason on one line to the caller, the
// connection closed, the refusal reported, the program ended with status 1.
[[noreturn]] void RefuseCall(const std::string& reason, const std::string& detail);

// The sysop's record of a refused call: the reason, what the caller gave, and
// the peer's address. (The one place a refusal is reported from.)
void ReportRefusal(const std::string& reason, const std::string& detail, const std::string& peerAddress);

// The board's tag and the caller's alias of a server user name "[TAG]alias"; a
// name without a tag belongs to the board LOCAL. False when it is neither.
bool SplitServerUser(const std::string& serverUser, std::string& tag, std::string& alias);

// True when the terminal type (any case) takes ANSI; a type naming UTF-8 does.
bool IsAnsiTerminal(const std::string& terminal);

// True when the terminal type names UTF-8 ("utf8" or "utf-8" in it, any case:
// "ansi-utf8", "xterm-utf8", "UTF-8"), as a board's gateway may send it for a
// caller whose terminal speaks UTF-8.
bool IsUtf8Terminal(const std::string& terminal);
