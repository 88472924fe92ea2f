// IP addresses and prefixes as text ("192.0.2.7", "2001:db8::/32"): reading
// them and telling whether an address lies within a prefix. Pure text work, so
// the door needs no host service for it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct IpAddress {
  bool v6 = false;
  std::array<uint8_t, 16> bytes{};  // IPv4 uses the first 4
};

struct IpPrefix {
  IpAddress address;
  int bits = 0;
};

// Reads an IPv4 address in dotted form or an IPv6 address (with "::", and an
// IPv4 tail such as "::ffff:192.0.2.7", which counts as that IPv4 address).
bool ReadIpAddress(const std::string& text, IpAddress& address);

// Reads an address, optionally followed by "/bits" (0-32 or 0-128); an address
// alone is a prefix of all its bits.
bool ReadIpPrefix(const std::string& text, IpPrefix& prefix);

// True when address is within prefix (both of the same family).
bool InPrefix(const IpAddress& address, const IpPrefix& prefix);
