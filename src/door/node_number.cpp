// Taking a node number by its lock file.
#include "door/node_number.h"

#include "door/call_log.h"
#include "pc/services/sysop_notes.h"
#include "pc/services/dos.h"
#include "pc/services/dosfile.h"
#include "pc/services/number_claims.h"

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

// The node's lock stays with this program to its end, whatever files it closes
// on the way; the headless door's console is served under the number taken here.
// The claims skip the nodes living doors hold; the lock file still decides each
// node tried, so a node held by a door that keeps no claim is passed over too.
int16_t TakeNodeNumber(int16_t most) {
  if (!pc::DosMakeDirectory(kNodeDirectory)) return -1;
  pc::BeginNumberClaims(kNodeClaims, most);
  // Counted in a wider integer: a most of 32767 must not wrap round.
  for (int node = pc::ClaimLowestFrom(1); node <= most; node = pc::ClaimLowestFrom(node + 1)) {
    std::string refused;
    if (pc::DosHoldFileLock(NodeLockFileName(static_cast<int16_t>(node)), &refused)) {
      pc::KeepNumberClaim(node);
      return static_cast<int16_t>(node);
    }
    pc::DropNumberClaim(node);
    if (refused.empty()) continue;
    NoteRefusedNodeLock(static_cast<int16_t>(node), refused);
    if (refused.size() < 4 || refused.compare(refused.size() - 4, 4, ".LCK") != 0) {  // NODES itself
      pc::EndNumberClaims();
      return -1;
    }
  }
  pc::EndNumberClaims();
  return 0;
}
