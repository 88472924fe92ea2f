// DOS services for drives, directories and the command interpreter.
#pragma once

#include <string>
#include <string_view>

namespace pc {

// Function 19h: the current drive, 0 = A, 2 = C.
int DosGetCurrentDrive();

// Function 47h: the current directory of a drive (1 = A, 0 = current) without the
// leading backslash; false when DOS reports an error.
bool DosGetCurrentDirectory(int drive, std::string& directory);

// Function 0Eh: selects the current drive (0 = A).
void DosSelectDisk(int drive);

// Function 3Bh: changes the current directory; false when it does not exist.
bool DosChangeDirectory(std::string_view path);

// Function 39h: makes a directory; true when it is made or was there already,
// false when it cannot be made (no parent, no permission, a file of that name).
bool DosMakeDirectory(std::string_view path);

// Runs the command interpreter interactively on the local console and waits for it.
void DosRunShell();

}  // namespace pc
