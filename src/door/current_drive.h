// DRIVE: the current drive and directory around the DOS shell.
#pragma once

#include <string>
#include <string_view>

std::string GetCurrentDrive();
std::string GetCurrentDir();
void SetCurrentDir(std::string_view path);
