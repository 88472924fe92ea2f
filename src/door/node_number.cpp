// Taking a node number by its lock file.
#include "door/node_number.h"

#include "pc/services/dos.h"
#include "pc/services/dosfile.h"

namespace {

constexpr char kNodeDirectory[] = "NODES";

}  // namespace

std::string NodeLockFileName(int16_t node) {
  return std::string(kNodeDirectory) + "\\NODE" + std::to_string(node) + ".LCK";
}

// The node's lock stays with this program to its end, whatever files it closes
// on the way; the headless door's console is served under the number taken here.
int16_t TakeNodeNumber(int16_t most) {
  if (!pc::DosMakeDirectory(kNodeDirectory)) return -1;
  // Counted in a wider integer: a most of 32767 must not wrap round.
  for (int node = 1; node <= most; ++node) {
    if (pc::DosHoldFileLock(NodeLockFileName(static_cast<int16_t>(node)))) return static_cast<int16_t>(node);
  }
  return 0;
}
