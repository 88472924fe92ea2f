// Framing of the console's messages.
#include "pc/host/console_wire.h"

#include <cstdlib>
#include <vector>

namespace pc {
namespace {

constexpr size_t kHeaderSize = 5;
constexpr size_t kFrameSize = kScreenRows * kScreenCols * 2 + 4;

uint32_t ReadUint32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

void AppendUint32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// The lines of a text, without their line feeds.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (char ch : text) {
    if (ch == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += ch;
    }
  }
  return lines;
}

bool ToNumber(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return *end == '\0';
}

}  // namespace

std::string WireMessage(WireType type, std::string_view payload) {
  std::string out(1, static_cast<char>(type));
  AppendUint32(out, static_cast<uint32_t>(payload.size()));
  out.append(payload);
  return out;
}

WireTake TakeWireMessage(std::string& buffer, WireType& type, std::string& payload) {
  if (buffer.size() < kHeaderSize) return WireTake::kNone;
  uint32_t length = ReadUint32(buffer, 1);
  if (length > kWireMostPayload) return WireTake::kBroken;
  if (buffer.size() < kHeaderSize + length) return WireTake::kNone;
  type = static_cast<WireType>(buffer[0]);
  payload.assign(buffer, kHeaderSize, length);
  buffer.erase(0, kHeaderSize + length);
  return WireTake::kMessage;
}

std::string FramePayload(const VideoMemory& video) {
  std::string out;
  out.reserve(kFrameSize);
  for (const auto& row : video.cells) {
    for (const Cell& cell : row) {
      out += static_cast<char>(cell.ch);
      out += static_cast<char>(cell.attr);
    }
  }
  out += static_cast<char>(video.row);
  out += static_cast<char>(video.col);
  out += Uint16Payload(video.cursorShape);
  return out;
}

bool ReadFramePayload(std::string_view payload, VideoMemory& video) {
  if (payload.size() != kFrameSize) return false;
  size_t at = 0;
  for (auto& row : video.cells) {
    for (Cell& cell : row) {
      cell.ch = static_cast<uint8_t>(payload[at++]);
      cell.attr = static_cast<uint8_t>(payload[at++]);
    }
  }
  video.row = static_cast<uint8_t>(payload[at]) % kScreenRows;
  video.col = static_cast<uint8_t>(payload[at + 1]) % kScreenCols;
  video.cursorShape = ReadUint16(payload, at + 2);
  return true;
}

std::string CallListingPayload(const CallListing& l) {
  return std::to_string(l.node) + "\n" + l.caller + "\n" + std::to_string(l.minutesLeft) + "\n" + l.wiring +
         "\n" + std::to_string(l.speed) + "\n" + std::to_string(l.idleSeconds) + "\n" + l.board + "\n" +
         (l.attached ? "1" : "0");
}

bool ReadCallListingPayload(std::string_view payload, CallListing& listing) {
  std::vector<std::string> lines = Lines(payload);
  if (lines.size() != 8) return false;
  long node = 0, minutes = 0, speed = 0, idle = 0;
  if (!ToNumber(lines[0], node) || !ToNumber(lines[2], minutes) || !ToNumber(lines[4], speed) ||
      !ToNumber(lines[5], idle)) {
    return false;
  }
  listing = CallListing{static_cast<int>(node),      lines[1],
                        static_cast<int>(minutes),   lines[3],
                        static_cast<int32_t>(speed), static_cast<int32_t>(idle),
                        lines[6],                    lines[7] == "1"};
  return true;
}

std::string Uint16Payload(uint16_t value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

uint16_t ReadUint16(std::string_view bytes, size_t at) {
  if (bytes.size() < at + 2) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}


std::string HelloPayload(ConsoleRole role) {
  return std::string(1, static_cast<char>(role)) + Uint16Payload(kConsoleWireVersion);
}

bool ReadHelloPayload(std::string_view payload, Hello& hello) {
  if (payload.size() != 1 && payload.size() != 3) return false;
  hello.role = static_cast<ConsoleRole>(payload[0]);
  hello.version = payload.size() == 3 ? ReadUint16(payload, 1) : 1;
  return true;
}

std::string WireVersionMismatch(uint16_t doorVersion, uint16_t clientVersion, const ProgramWords& words) {
  return "the door speaks console version " + std::to_string(doorVersion) + " and this " + words.attachCommand +
         " version " + std::to_string(clientVersion) + ": attach with the " + words.name + " that runs the door";
}

}  // namespace pc
