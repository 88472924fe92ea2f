// Reading IPv4 and IPv6 addresses and prefixes, and matching them.
#include "door/ip_address.h"

#include <vector>

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

int HexValue(char ch) {
  if (IsDigit(ch)) return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (char ch : text) {
    if (ch == separator) {
      parts.emplace_back();
    } else {
      parts.back() += ch;
    }
  }
  return parts;
}

// A decimal number of 1 to digits digits, no sign, at most most.
bool ReadDecimal(const std::string& text, size_t digits, int most, int& value) {
  if (text.empty() || text.size() > digits) return false;
  value = 0;
  for (char ch : text) {
    if (!IsDigit(ch)) return false;
    value = value * 10 + (ch - '0');
  }
  return value <= most;
}

bool ReadIpv4(const std::string& text, uint8_t* bytes) {
  std::vector<std::string> parts = Split(text, '.');
  if (parts.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    int value;
    if (!ReadDecimal(parts[i], 3, 255, value)) return false;
    bytes[i] = static_cast<uint8_t>(value);
  }
  return true;
}

// One group of up to four hex digits.
bool ReadGroup(const std::string& text, uint8_t* bytes) {
  if (text.empty() || text.size() > 4) return false;
  int value = 0;
  for (char ch : text) {
    int digit = HexValue(ch);
    if (digit < 0) return false;
    value = value * 16 + digit;
  }
  bytes[0] = static_cast<uint8_t>(value >> 8);
  bytes[1] = static_cast<uint8_t>(value & 0xFF);
  return true;
}

// Groups separated by colons (an IPv4 tail allowed last) into bytes; how many
// bytes they fill comes back in filled.
bool ReadGroups(const std::string& text, bool ipv4TailAllowed, std::vector<uint8_t>& bytes) {
  if (text.empty()) return true;
  std::vector<std::string> groups = Split(text, ':');
  for (size_t i = 0; i < groups.size(); ++i) {
    uint8_t group[4];
    bool last = i + 1 == groups.size();
    if (last && ipv4TailAllowed && groups[i].find('.') != std::string::npos) {
      if (!ReadIpv4(groups[i], group)) return false;
      bytes.insert(bytes.end(), group, group + 4);
    } else {
      if (!ReadGroup(groups[i], group)) return false;
      bytes.insert(bytes.end(), group, group + 2);
    }
  }
  return true;
}

bool ReadIpv6(const std::string& text, uint8_t* bytes) {
  size_t gap = text.find("::");
  std::vector<uint8_t> head, tail;
  if (gap == std::string::npos) {
    if (!ReadGroups(text, true, head) || head.size() != 16) return false;
  } else {
    if (text.find("::", gap + 1) != std::string::npos) return false;
    if (!ReadGroups(text.substr(0, gap), false, head) || !ReadGroups(text.substr(gap + 2), true, tail)) return false;
    if (head.size() + tail.size() > 14) return false;
  }
  std::fill(bytes, bytes + 16, 0);
  std::copy(head.begin(), head.end(), bytes);
  std::copy(tail.begin(), tail.end(), bytes + 16 - tail.size());
  return true;
}

// ::ffff:a.b.c.d is the IPv4 address a.b.c.d.
void UnmapIpv4(IpAddress& address) {
  static const uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  if (!address.v6 || !std::equal(kMapped, kMapped + 12, address.bytes.begin())) return;
  std::copy(address.bytes.begin() + 12, address.bytes.end(), address.bytes.begin());
  std::fill(address.bytes.begin() + 4, address.bytes.end(), 0);
  address.v6 = false;
}

}  // namespace

bool ReadIpAddress(const std::string& text, IpAddress& address) {
  IpAddress read;
  if (text.find(':') == std::string::npos) {
    if (!ReadIpv4(text, read.bytes.data())) return false;
  } else {
    read.v6 = true;
    if (!ReadIpv6(text, read.bytes.data())) return false;
    UnmapIpv4(read);
  }
  address = read;
  return true;
}

bool ReadIpPrefix(const std::string& text, IpPrefix& prefix) {
  size_t slash = text.find('/');
  IpPrefix read;
  if (!ReadIpAddress(text.substr(0, slash), read.address)) return false;
  int most = read.address.v6 ? 128 : 32;
  read.bits = most;
  if (slash != std::string::npos && !ReadDecimal(text.substr(slash + 1), 3, most, read.bits)) return false;
  prefix = read;
  return true;
}

bool InPrefix(const IpAddress& address, const IpPrefix& prefix) {
  if (address.v6 != prefix.address.v6) return false;
  for (int bit = 0; bit < prefix.bits; ++bit) {
    uint8_t mask = static_cast<uint8_t>(0x80 >> (bit % 8));
    if ((address.bytes[bit / 8] & mask) != (prefix.address.bytes[bit / 8] & mask)) return false;
  }
  return true;
}
