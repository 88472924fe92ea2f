#include "support/node_processes.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

NodeProcesses::NodeProcesses(int count, const std::function<int(int node)>& work) {
  int gate[2];
  EXPECT_EQ(pipe(gate), 0);
  for (int node = 0; node < count; ++node) {
    pid_t pid = fork();
    if (pid == 0) {
      close(gate[1]);
      char byte;
      while (read(gate[0], &byte, 1) > 0) {
      }
      _exit(work(node));
    }
    pids_.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);  // end of file at the gate: every node starts now
}

NodeProcesses::~NodeProcesses() {
  for (pid_t pid : pids_) {
    if (pid <= 0) continue;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

void NodeProcesses::Kill(int node) {
  pid_t& pid = pids_.at(static_cast<size_t>(node));
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

void NodeProcesses::ExpectAllSucceeded() {
  for (pid_t& pid : pids_) {
    if (pid <= 0) continue;
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "node process status " << status;
  }
}
