// Fuzz target: the caller's line options. A fuzzed byte stream from the caller's
// client goes through the telnet and UTF-8 shapers (as the option table stacks
// them) in fuzzed pieces, and fuzzed door output goes the other way. Whatever
// arrives, the stack must never hand the door more bytes than came in, hand
// over everything it read ahead, drop what it holds when the carrier goes, and
// always answer.
//
// Byte 0: bit 0 telnet, bit 1 utf8 (neither: both). Byte 1: the largest piece a
// read may take (1-64). Parts: 0 the settings, 1 what the client sends, 2 what
// the door sends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "pc/shapers/line_options.h"
#include "support/fake_line.h"
#include "support/fuzz_input.h"

namespace {

pc::LineOptions OptionsFrom(std::string_view settings) {
  pc::LineOptions options;
  uint8_t bits = settings.empty() ? 3 : static_cast<uint8_t>(settings[0]) & 3;
  if (bits == 0) bits = 3;
  if (bits & 1) options.names.push_back("telnet");
  if (bits & 2) options.names.push_back("utf8");
  return options;
}

int PieceFrom(std::string_view settings) {
  if (settings.size() < 2) return 16;
  return 1 + static_cast<uint8_t>(settings[1]) % 64;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  std::string_view settings = input.Part(0);
  std::string_view incoming = input.Part(1);
  std::string_view outgoing = input.Part(2);
  int piece = PieceFrom(settings);

  auto fake = std::make_unique<FakeLine>();
  FakeLine& client = *fake;
  for (size_t at = 0; at < incoming.size(); at += static_cast<size_t>(piece))
    client.Arrive(incoming.substr(at, static_cast<size_t>(piece)));
  std::unique_ptr<pc::LineStack> line = pc::WrapLine(std::move(fake), OptionsFrom(settings));

  size_t toDoor = 0;
  uint8_t buffer[64];
  // Each read takes something or the client has nothing left: bounded by the input.
  for (size_t reads = 0; reads <= incoming.size() + 1; ++reads) {
    int n = line->ReadAvailable(buffer, piece);
    if (n < 0 || n > piece) std::abort();
    toDoor += static_cast<size_t>(n);
    if (n == 0 && client.Drained() && !line->HoldsInput()) break;
  }
  if (toDoor > incoming.size() + 1) std::abort();
  if (line->HoldsInput()) std::abort();  // every byte that came was handed over

  // A hang-up drops whatever is still read ahead.
  client.Arrive(incoming);
  client.carrier = false;
  if (line->CarrierDetect() || line->HoldsInput() || line->ReadAvailable(buffer, piece) != 0) std::abort();
  client.carrier = true;

  for (char byte : outgoing) line->Write(static_cast<uint8_t>(byte));
  line->Flush();
  // The most any layer makes of one door byte: three UTF-8 bytes, each doubled
  // by telnet when it is 0xFF (UTF-8 never has 0xFF, so three), plus the answers
  // to negotiation and the opening offers.
  if (client.sent.size() > outgoing.size() * 3 + incoming.size() * 3 + 64) std::abort();
  line->Release();
  return 0;
}
