// Taking a node number by its lock file.
#include "door/node_number.h"

#include "door/call_log.h"
#include "pc/services/sysop_notes.h"
#include "pc/services/dos.h"
#include "pc/services/dosfile.h"
#include "pc/services/number_claims.h"

#include <string>
#include <vector>

namespace {

constexpr char kNodeDirectory[] = "NODES";
// Which nodes living doors hold, so that a door finds the lowest free one
// without trying the lock of every busy node below it.
constexpr char kNodeClaims[] = "NODES\\NODES.MAP";

// A node whose lock file is a link someone else planted is skipped: the sysop
// reads why on standard error and in the call log.
void NoteRefusedNodeLock(int16_t node, const std::string& link) {
  std::string what = "node " + std::to_string(node) + " skipped: " + link +
                     " is a symbolic link owned by another user, not followed";
  pc::NoteForSysop(what);
  LogNote(what);
}

}  // namespace

std::string NodeLockFileName(int16_t node) {
  return std::string(kNodeDirectory) + "\\NODE" + std::to_string(node) + ".LCK";
}

namespace {

// What trying one node's lock file found.
enum class NodeTry { kTaken, kBusy, kNoNodes };

NodeTry TryNode(int node) {
  std::string refused;
  if (pc::DosHoldFileLock(NodeLockFileName(static_cast<int16_t>(node)), &refused)) return NodeTry::kTaken;
  if (refused.empty()) return NodeTry::kBusy;
  NoteRefusedNodeLock(static_cast<int16_t>(node), refused);
  bool nodesItself = refused.size() < 4 || refused.compare(refused.size() - 4, 4, ".LCK") != 0;
  return nodesItself ? NodeTry::kNoNodes : NodeTry::kBusy;
}

}  // namespace

// The node's lock stays with this program to its end, whatever files it closes
// on the way; the headless door's console is served under the number taken here.
// The claims skip the nodes living doors hold; the lock file still decides each
// node tried, so a node held by a door that keeps no claim is passed over too.
// The claims are only a hint: before a call is refused for want of a node, the
// lock files of the nodes they passed over have the last word.
int16_t TakeNodeNumber(int16_t most) {
  if (!pc::DosMakeDirectory(kNodeDirectory)) return -1;
  pc::BeginNumberClaims(kNodeClaims, most);
  // Counted in a wider integer: a most of 32767 must not wrap round.
  std::vector<bool> tried(static_cast<size_t>(most) + 1);
  for (int node = pc::ClaimLowestFrom(1); node <= most; node = pc::ClaimLowestFrom(node + 1)) {
    tried[static_cast<size_t>(node)] = true;
    NodeTry result = TryNode(node);
    if (result == NodeTry::kTaken) {
      pc::KeepNumberClaim(node);
      return static_cast<int16_t>(node);
    }
    pc::DropNumberClaim(node);
    if (result == NodeTry::kNoNodes) {
      pc::EndNumberClaims();
      return -1;
    }
  }
  pc::EndNumberClaims();
  for (int node = 1; node <= most; ++node) {
    if (tried[static_cast<size_t>(node)]) continue;
    NodeTry result = TryNode(node);
    if (result == NodeTry::kTaken) return static_cast<int16_t>(node);
    if (result == NodeTry::kNoNodes) return -1;
  }
  return 0;
}
