// Several BBS nodes at once for tests of shared files: one forked process per
// node, all held at a gate and let go together so that their work overlaps.
//
// Example:
//   NodeProcesses nodes(20, [](int node) { return PlayOnNode(node); });
//   ASSERT_NO_FATAL_FAILURE(nodes.ExpectAllSucceeded());
#pragma once

#include <sys/types.h>

#include <functional>
#include <vector>

class NodeProcesses {
 public:
  // Forks count processes; once all exist, each runs work with its node number
  // (0 to count - 1) and exits with what it returned, without running any
  // destructors (the parent owns the test's files and directories).
  NodeProcesses(int count, const std::function<int(int node)>& work);
  // Kills and reaps any node not yet waited for.
  ~NodeProcesses();
  NodeProcesses(const NodeProcesses&) = delete;
  NodeProcesses& operator=(const NodeProcesses&) = delete;

  // Waits for every node; a test failure for each that did not exit with 0.
  // A node killed on purpose is not waited for.
  void ExpectAllSucceeded();

  // Kills a node (SIGKILL) and reaps it, as a crashing machine would end it.
  void Kill(int node);

 private:
  std::vector<pid_t> pids_;
};
