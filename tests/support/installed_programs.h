// Whether a program a test runs (a browser, tidy, tmux, binkd, strace...) is
// installed, and the test skipped with its reason when it is not, rather than
// failing on a machine that lacks it. scripts/lib.sh installs them all.
//
// Example:
//   TEST(StandingsPage, TidyFindsNoErrors) {
//     SKIP_UNLESS_INSTALLED("tidy", "tidy");
//     ...
#pragma once

#include <gtest/gtest.h>

#include <string>

// Where program is: found in PATH or in the system's sbin folders (a daemon
// there is often off a user's PATH); given with a slash, that file. Empty when
// it is not there or cannot be run.
std::string InstalledProgram(const std::string& program);

// Why a test that runs program cannot run here: empty when program is
// installed, otherwise its name and the Debian package that holds it.
std::string NotInstalledReason(const std::string& program, const std::string& package);

// Skips the running test (it returns from the test's body) when program is not
// installed, naming program and package.
#define SKIP_UNLESS_INSTALLED(program, package)                               \
  do {                                                                        \
    const std::string notInstalled_ = NotInstalledReason(program, package);  \
    if (!notInstalled_.empty()) GTEST_SKIP() << notInstalled_;                \
  } while (false)
