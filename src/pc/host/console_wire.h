// The messages between a door serving its console and the attach command: each a
// type byte, a 4-byte little-endian length and that many bytes. No I/O here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/host/program_words.h"
#include "pc/services/video.h"
#include "pc/hardware/video_memory.h"

namespace pc {

enum class WireType : uint8_t {
  // from the sysop's side
  kHello = 'H',       // see HelloPayload
  kKey = 'K',         // a PC key, 2 bytes little-endian (scan x 256 + ASCII)
  kShellInput = 'i',  // bytes typed into the shell
  kWindowSize = 'Z',  // rows and columns, 2 bytes each
  // from the door
  kFrame = 'F',        // the whole screen: see FramePayload
  kRefused = 'R',      // why the door will not serve this connection
  kCallFacts = 'C',    // the call's facts: see CallFactsPayload
  kShellStart = 'S',   // a shell runs on the attached terminal from now on
  kShellOutput = 'O',  // what the shell wrote
  kShellEnd = 'E',     // the shell has ended
};

// What a connection asks for.
enum class ConsoleRole : uint8_t { kAttach = 'A', kWatch = 'W', kList = 'L' };

// The version of these messages. It goes up whenever a message changes its
// meaning, so that a door and an attach command of different releases refuse
// each other instead of misreading frames. A hello of one byte is version 1.
constexpr uint16_t kConsoleWireVersion = 2;

// A hello: the role, then the wire version (2 bytes).
std::string HelloPayload(ConsoleRole role);
struct Hello {
  ConsoleRole role = ConsoleRole::kList;
  uint16_t version = 1;
};
// False when the payload is no hello at all.
bool ReadHelloPayload(std::string_view payload, Hello& hello);
// Why a door of one wire version refuses a client of another, naming the
// program's attach command and the program itself.
std::string WireVersionMismatch(uint16_t doorVersion, uint16_t clientVersion, const ProgramWords& words);

// The longest payload either side accepts; more is a broken peer.
constexpr size_t kWireMostPayload = 64 * 1024;

std::string WireMessage(WireType type, std::string_view payload);

enum class WireTake { kNone, kMessage, kBroken };

// Takes the first whole message off the front of buffer.
WireTake TakeWireMessage(std::string& buffer, WireType& type, std::string& payload);

// The screen as 80x25 character and attribute pairs, then cursor row, column
// (one byte each) and shape (2 bytes).
std::string FramePayload(const VideoMemory& video);
// Fills video's cells and cursor from a frame; false when it is not one.
bool ReadFramePayload(std::string_view payload, VideoMemory& video);

// A list entry: the node and the call's facts as lines of text.
struct CallListing {
  int node = 0;
  std::string caller;  // CP437, control characters already shown as '?'
  int minutesLeft = 0;
  std::string wiring;
  int32_t speed = 0;
  int32_t idleSeconds = 0;
  std::string board;      // empty outside a door server
  bool attached = false;  // a sysop is attached (watchers aside)
};
std::string CallListingPayload(const CallListing& listing);
bool ReadCallListingPayload(std::string_view payload, CallListing& listing);

std::string Uint16Payload(uint16_t value);
uint16_t ReadUint16(std::string_view bytes, size_t at);

}  // namespace pc
