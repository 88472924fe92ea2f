// The fixed key pair the league's fuzz targets sign with (seed bytes 0..31), so
// that fuzzed texts reach past the signature; its public key in hex is in the seeds.
#pragma once

#include <string>

namespace fuzz {

struct LeagueKey {
  std::string publicKey;
  std::string secretKey;
};

const LeagueKey& FixedLeagueKey();

}  // namespace fuzz
