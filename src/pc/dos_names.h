// DOS file names on the host: a drive prefix dropped (every drive is the host's
// one tree), backslashes as slashes, trailing blanks ignored as DOS ignores them,
// and each part of the path matched case-insensitively when the exact name is absent.
#pragma once

#include <string>
#include <string_view>

namespace pc {

// The host path a DOS name stands for, before any matching. Empty when the name
// can never be valid (empty, or holding a NUL byte).
std::string HostNameFor(std::string_view dosName);

// The existing host path that matches, part by part; parts with no match are kept
// as given, so that opening the result reports what is missing.
std::string ResolveHostPath(const std::string& hostName);

// Whether the directory that would hold the path exists.
bool ParentDirectoryExists(const std::string& hostPath);

}  // namespace pc
