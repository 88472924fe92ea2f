// Reading and writing a descriptor the way a test plays the far side of a line:
// reads that wait a limited time, so a silent program never hangs a test.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "support/child_process.h"

// Reads what is there, or waits up to timeoutMs for it; false at end of file.
bool ReadSome(int fd, std::string& into, int timeoutMs);
// Takes what is left to read once the writer has gone.
void Drain(int fd, std::string& into);
// Writes bytes to fd (a short or failed write is the test's to notice).
void Send(int fd, const std::string& bytes);

// Reads fd into seen until text has arrived at or after from; false when the far
// side closes first or limit passes. What arrived stays in seen either way.
bool WaitForText(int fd, std::string& seen, const std::string& text, size_t from = 0,
                 std::chrono::milliseconds limit = kProcessGiveUpAfter);
// The same with any reader: read appends what arrives within its timeout (in
// milliseconds) and returns false at end of file.
bool WaitForText(const std::function<bool(std::string&, int)>& read, std::string& seen, const std::string& text,
                 size_t from = 0, std::chrono::milliseconds limit = kProcessGiveUpAfter);
