// The sysop's tools act as the door's own user: run as root (a cron job, sudo),
// they take on the user and group that own the door's directory before they touch
// a file, so that every file they write is one the door can go on writing.
#pragma once

#include <string>

namespace tools {

// Run as root, becomes the owner (user, group, no other groups) of directory
// unless that is root; false with the reason when the switch fails. Run as
// anyone else, changes nothing.
bool ActAsOwnerOf(const std::string& directory, std::string& message);

}  // namespace tools
