// The member registry: written with its members in tag order, read strictly,
// its signature checked against the coordinator's pinned key.
#include "league/registry.h"

#include <algorithm>

#include "league/packet_text.h"

namespace league {

namespace {

constexpr uint64_t kLargestNumber = 0x7FFFFFFFFFFFFFFFull;

bool IsNumber(std::string_view text) { return Unsigned(text, 65535).has_value(); }

bool ReadMember(std::string_view line, Member& member) {
  auto words = Words(line);
  if (words.size() != 5 || words[0] != "member" || !IsTag(words[1]) || !IsFtnAddress(words[3])) return false;
  auto key = BytesOfHex(words[2]);
  if (!key || key->size() != kPublicKeySize) return false;
  if (words[4] != "active" && words[4] != "suspended") return false;
  member = {std::string(words[1]), *key, std::string(words[3]), words[4] == "suspended"};
  return true;
}

bool ReadBody(std::string_view body, Registry& registry, std::string& why) {
  registry = Registry{};
  LineReader lines(body);
  std::string_view line;
  std::string_view value;
  if (!lines.Next(line) || line != kRegistryMagic || !WordValue(lines, "league", value) || !IsLeagueId(value)) {
    why = "malformed: its head is not a registry's";
    return false;
  }
  registry.league = value;
  auto sequence = WordValue(lines, "sequence", value) ? Unsigned(value, kLargestNumber) : std::nullopt;
  if (!sequence) {
    why = "malformed: no sequence number";
    return false;
  }
  registry.sequence = *sequence;
  while (lines.Next(line)) {
    Member member;
    if (registry.members.size() == kMostMembers || !ReadMember(line, member)) {
      why = "malformed: member line " + std::to_string(registry.members.size() + 1);
      return false;
    }
    if (!registry.members.empty() && registry.members.back().tag >= member.tag) {
      why = "malformed: members not in tag order, or a tag twice";
      return false;
    }
    registry.members.push_back(std::move(member));
  }
  if (!lines.AtEnd()) {
    why = "truncated: its last line has no line end";
    return false;
  }
  return true;
}

}  // namespace

const Member* Registry::Find(std::string_view tag) const {
  for (const Member& member : members)
    if (member.tag == tag) return &member;
  return nullptr;
}

bool IsFtnAddress(std::string_view address) {
  size_t at = address.find('@');
  if (at != std::string_view::npos) {
    std::string_view domain = address.substr(at + 1);
    if (domain.empty() || domain.size() > 8 || !IsLeagueId(domain)) return false;
    address = address.substr(0, at);
  }
  size_t colon = address.find(':');
  size_t slash = address.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon) return false;
  std::string_view node = address.substr(slash + 1);
  size_t dot = node.find('.');
  if (dot != std::string_view::npos && !IsNumber(node.substr(dot + 1))) return false;
  return IsNumber(address.substr(0, colon)) && IsNumber(address.substr(colon + 1, slash - colon - 1)) &&
         IsNumber(node.substr(0, dot));
}

std::string UnsignedRegistryText(Registry registry) {
  std::sort(registry.members.begin(), registry.members.end(),
            [](const Member& a, const Member& b) { return a.tag < b.tag; });
  std::string text = std::string(kRegistryMagic) + "\nleague " + registry.league + "\nsequence " +
                     std::to_string(registry.sequence) + "\n";
  for (const Member& member : registry.members)
    text += "member " + member.tag + " " + HexOf(member.publicKey) + " " + member.address + " " +
            (member.suspended ? "suspended" : "active") + "\n";
  return text;
}

std::string RegistryText(Registry registry, std::string_view coordinatorSecretKey) {
  std::string text = UnsignedRegistryText(std::move(registry));
  return text + SignatureLine(text, coordinatorSecretKey);
}

bool ReadUnsignedRegistry(std::string_view text, Registry& registry, std::string& why) {
  return ReadBody(text, registry, why);
}

bool ReadRegistry(std::string_view text, std::string_view coordinatorKey, Registry& registry, std::string& why) {
  std::string_view body;
  std::string signature;
  if (!SplitSignature(text, body, signature)) {
    why = "truncated or unsigned: no signature line at its end";
    return false;
  }
  if (!ReadBody(body, registry, why)) return false;
  if (!SignatureMatches(body, signature, coordinatorKey)) {
    why = "bad signature: not signed by the league's coordinator";
    return false;
  }
  return true;
}

bool LooksLikeRegistry(std::string_view text) {
  std::string magic = std::string(kRegistryMagic) + "\n";
  return text.substr(0, magic.size()) == magic;
}

}  // namespace league
