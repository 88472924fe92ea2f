// The member registry the coordinator publishes: the league, its own sequence
// number, and per member board its tag, public key, FTN address and status,
// signed with the coordinator's key that every member pins. As text:
//
//   ZORBELLA-REGISTRY 1
//   league ZORLEAGUE-2027
//   sequence 7
//   member TAG <public key, hex> 2:250/1 active
//   ...
//   signature <Ed25519 by the coordinator over every byte before this line>
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace league {

inline constexpr char kRegistryMagic[] = "ZORBELLA-REGISTRY 1";
inline constexpr size_t kMostMembers = 4096;

struct Member {
  std::string tag;
  std::string publicKey;  // 32 bytes
  std::string address;    // FTN address, zone:net/node[.point]
  bool suspended = false;
};

struct Registry {
  std::string league;
  uint64_t sequence = 0;
  std::vector<Member> members;  // in tag order, one per tag

  // The member of a tag, or nullptr.
  const Member* Find(std::string_view tag) const;
};

// True for an FTN address zone:net/node or zone:net/node.point (an optional @domain).
bool IsFtnAddress(std::string_view address);

// The registry's text signed with the coordinator's secret key; members sorted by tag.
std::string RegistryText(Registry registry, std::string_view coordinatorSecretKey);
// The registry's text without the signature line (for a coordinator signing it later).
std::string UnsignedRegistryText(Registry registry);

// Reads a registry; with coordinatorKey (32 bytes) its signature must be that
// key's. False with the reason when it is not a registry made so.
bool ReadRegistry(std::string_view text, std::string_view coordinatorKey, Registry& registry, std::string& why);
// Reads the unsigned text a coordinator keeps (no signature line).
bool ReadUnsignedRegistry(std::string_view text, Registry& registry, std::string& why);

bool LooksLikeRegistry(std::string_view text);

}  // namespace league
