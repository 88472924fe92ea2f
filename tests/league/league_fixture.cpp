#include "league/league_fixture.h"

#include <sodium.h>

#include "league/packet_text.h"

namespace league_test {

KeyPair NewKeyPair() {
  league::CryptoReady();
  unsigned char pub[crypto_sign_PUBLICKEYBYTES];
  unsigned char sec[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pub, sec);
  return {std::string(reinterpret_cast<char*>(pub), sizeof pub), std::string(reinterpret_cast<char*>(sec), sizeof sec)};
}

std::vector<Board> Boards(const std::vector<std::string>& tags) {
  std::vector<Board> boards;
  for (const std::string& tag : tags) boards.push_back({tag, NewKeyPair()});
  return boards;
}

league::Registry RegistryOf(const std::vector<Board>& boards) {
  league::Registry registry{kLeague, 1, {}};
  int node = 1;
  for (const Board& board : boards)
    registry.members.push_back({board.tag, board.keys.publicKey, "2:250/" + std::to_string(node++), false});
  return registry;
}

league::Snapshot SnapshotOf(const Board& board, uint64_t epoch, uint64_t sequence, int players, int value) {
  league::Snapshot snapshot{kLeague, board.tag, epoch, sequence, board.keys.publicKey, {}};
  for (int i = 0; i < players; ++i) {
    std::string name = "P" + std::to_string(i + 1);
    name.resize(25, ' ');
    snapshot.rows.push_back({value, value, value, value, name});
  }
  return snapshot;
}

std::string Signed(const league::Snapshot& snapshot, const Board& board) {
  return league::SnapshotText(snapshot, board.keys.secretKey);
}

}  // namespace league_test
