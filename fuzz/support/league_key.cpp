#include "support/league_key.h"

#include <sodium.h>

#include "league/packet_text.h"

namespace fuzz {

const LeagueKey& FixedLeagueKey() {
  static const LeagueKey key = [] {
    league::CryptoReady();
    unsigned char seed[crypto_sign_SEEDBYTES];
    for (unsigned i = 0; i < sizeof seed; ++i) seed[i] = static_cast<unsigned char>(i);
    unsigned char pub[crypto_sign_PUBLICKEYBYTES];
    unsigned char sec[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(pub, sec, seed);
    return LeagueKey{std::string(reinterpret_cast<char*>(pub), sizeof pub),
                     std::string(reinterpret_cast<char*>(sec), sizeof sec)};
  }();
  return key;
}

}  // namespace fuzz
