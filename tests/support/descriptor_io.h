// Reading and writing a descriptor the way a test plays the far side of a line:
// reads that wait a limited time, so a silent program never hangs a test.
#pragma once

#include <string>

// Reads what is there, or waits up to timeoutMs for it; false at end of file.
bool ReadSome(int fd, std::string& into, int timeoutMs);
// Takes what is left to read once the writer has gone.
void Drain(int fd, std::string& into);
// Writes bytes to fd (a short or failed write is the test's to notice).
void Send(int fd, const std::string& bytes);
