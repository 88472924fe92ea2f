// Fuzz target: the registry reader, as the input came and signed by the fixed
// key; what reads must be written back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "league/packet_text.h"
#include "league/registry.h"
#include "support/league_key.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const fuzz::LeagueKey& key = fuzz::FixedLeagueKey();
  league::Registry registry;
  std::string why;
  league::ReadRegistry(text, key.publicKey, registry, why);
  std::string signedText = text + league::SignatureLine(text, key.secretKey);
  if (!league::ReadRegistry(signedText, key.publicKey, registry, why)) return 0;
  if (league::RegistryText(registry, key.secretKey) != signedText) std::abort();
  return 0;
}
