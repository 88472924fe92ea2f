// The console directory and its node sockets.
#include "pc/host/host_console_directory.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pc/services/host_directory.h"

namespace pc {
namespace {

constexpr mode_t kDirectoryMode = 0700;

std::string CurrentDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

bool AllDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// "NODE1.SOCK" gives node 1 and label "1"; "NODE1-4242.SOCK" node 1, label "1-4242".
bool ParseSocketName(const std::string& name, ServedNode& served) {
  const std::string prefix = "NODE", suffix = ".SOCK";
  if (name.size() <= prefix.size() + suffix.size()) return false;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  std::string label = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  size_t dash = label.find('-');
  std::string node = label.substr(0, dash);
  if (!AllDigits(node) || node.size() > 5) return false;
  if (dash != std::string::npos && (!AllDigits(label.substr(dash + 1)) || label.size() - dash > 12))
    return false;
  served.node = std::stoi(node);
  served.label = label;
  return true;
}

bool ByNodeThenLabel(const ServedNode& a, const ServedNode& b) {
  if (a.node != b.node) return a.node < b.node;
  if (a.label.size() != b.label.size()) return a.label.size() < b.label.size();
  return a.label < b.label;
}

}  // namespace

std::string ConsoleDirectoryPath(const std::string& given) {
  std::string directory = given.empty() ? "CONSOLE" : given;
  if (directory[0] == '/') return directory;
  return CurrentDirectory() + "/" + directory;
}

bool PrepareConsoleDirectory(const std::string& directory, std::string& reason) {
  struct stat st {};
  if (lstat(directory.c_str(), &st) != 0) {
    if (errno != ENOENT || (mkdir(directory.c_str(), kDirectoryMode) != 0 && errno != EEXIST) ||
        lstat(directory.c_str(), &st) != 0) {
      reason = directory + ": " + std::strerror(errno);
      return false;
    }
  }
  if (S_ISLNK(st.st_mode)) {
    reason = directory + " is a symbolic link";
  } else if (!S_ISDIR(st.st_mode)) {
    reason = directory + " is not a directory";
  } else if (st.st_uid != geteuid()) {
    reason = directory + " belongs to another user";
  } else if ((st.st_mode & 077) != 0) {
    reason = directory + " is open to other users (it must be mode 0700)";
  } else {
    return true;
  }
  return false;
}

std::string NodeSocketName(int node) { return "NODE" + std::to_string(node) + ".SOCK"; }

std::string NodeSocketName(int node, long pid) {
  return "NODE" + std::to_string(node) + "-" + std::to_string(pid) + ".SOCK";
}

bool ListServedNodes(const std::string& directory, std::vector<ServedNode>& nodes, std::string& reason) {
  nodes.clear();
  std::vector<std::string> names;
  if (!ReadDirectoryNames(directory, names, reason)) {
    reason = "cannot read the console directory " + directory + ": " + std::strerror(errno);
    return false;
  }
  for (const std::string& name : names) {
    ServedNode served;
    if (!ParseSocketName(name, served)) continue;
    served.path = directory + "/" + name;
    nodes.push_back(served);
  }
  std::sort(nodes.begin(), nodes.end(), ByNodeThenLabel);
  return true;
}

int ConnectToConsole(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return -1;
  if (!S_ISSOCK(st.st_mode)) {
    errno = ENOTSOCK;
    return -1;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool ConsoleDirectoryTrusted(const std::string& directory, unsigned& owner, std::string& reason) {
  struct stat st {};
  struct stat parent {};
  std::string above = directory.substr(0, directory.find_last_of('/') + 1);
  if (lstat(directory.c_str(), &st) != 0 || stat(above.empty() ? "." : above.c_str(), &parent) != 0) {
    int error = errno;
    reason = directory + ": " + std::strerror(error);
    errno = error;
    return false;
  }
  owner = st.st_uid;
  if (S_ISLNK(st.st_mode)) {
    reason = directory + " is a symbolic link";
  } else if (!S_ISDIR(st.st_mode)) {
    reason = directory + " is not a directory";
  } else if ((st.st_mode & 077) != 0) {
    reason = directory + " is open to other users (it must be mode 0700)";
  } else if (st.st_uid != 0 && st.st_uid != geteuid() && st.st_uid != parent.st_uid) {
    reason = directory + " belongs to user " + std::to_string(st.st_uid) + ", neither root, you nor the door's user";
  } else {
    return true;
  }
  return false;
}

bool ConsolePeerTrusted(int fd, unsigned directoryOwner, std::string& reason) {
  struct ucred peer {};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
    reason = std::string("cannot tell who serves the console: ") + std::strerror(errno);
    return false;
  }
  if (peer.uid == 0 || peer.uid == directoryOwner) return true;
  reason = "the console is served by user " + std::to_string(peer.uid) + ", not by the door's user";
  return false;
}

bool SocketIsServed(const std::string& path) {
  int fd = ConnectToConsole(path);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  return errno == EAGAIN;  // a full backlog: somebody listens
}

}  // namespace pc
