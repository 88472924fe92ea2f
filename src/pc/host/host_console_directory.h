// Where doors serve their consoles: the console directory (only ever one that is
// the door's user's own and closed to others), the socket name of each node, and
// the nodes being served there.
#pragma once

#include <string>
#include <vector>

namespace pc {

// The console directory as given (--console DIR), else CONSOLE in the current
// directory; always absolute.
std::string ConsoleDirectoryPath(const std::string& given);

// Creates the directory (mode 0700) when it is not there; false with the reason
// when it is a link, no directory, another user's or open to others.
bool PrepareConsoleDirectory(const std::string& directory, std::string& reason);

// NODE<n>.SOCK, or NODE<n>-<pid>.SOCK for a second door claiming node n.
std::string NodeSocketName(int node);
std::string NodeSocketName(int node, long pid);

// A socket in the directory: its node, the name `attach` knows it by ("1", or
// "1-4242" for a second door on node 1) and its path.
struct ServedNode {
  int node = 0;
  std::string label;
  std::string path;
};

// The node sockets in the directory, by node and label; false with the reason
// when the directory cannot be read.
bool ListServedNodes(const std::string& directory, std::vector<ServedNode>& nodes, std::string& reason);

// Connects to a console socket; -1 with errno set when nobody serves it. A path
// that is not a socket (a link, a file) is never connected to.
int ConnectToConsole(const std::string& path);

// What `attach` checks before it sends a byte, so that no other user can pose
// as a door: the console directory is a directory (not a link) closed to others
// (mode 0700) and belongs to root, to the user attach runs as or to the owner of
// the directory it stands in (the door's directory, so the door's user); owner
// receives its owner. False with the reason otherwise.
bool ConsoleDirectoryTrusted(const std::string& directory, unsigned& owner, std::string& reason);

// True when the process at the other end of a connected console socket is root
// or the console directory's owner (SO_PEERCRED); false with the reason.
bool ConsolePeerTrusted(int fd, unsigned directoryOwner, std::string& reason);

// True when a live door listens on the socket at path.
bool SocketIsServed(const std::string& path);

}  // namespace pc
