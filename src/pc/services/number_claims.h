// Claims on the numbers of a set of numbered lock files (node 1, node 2, ...)
// kept in one shared map file beside them, so that a program looking for the
// lowest free number skips the busy ones without opening their lock files.
//
// Each number has a slot in the map: a process-shared robust mutex that the
// program holding the number keeps locked until it ends. The kernel marks the
// slot of a program that dies in any way (killed included) as its owner's death,
// so a slot never stays claimed by a program that is gone. The claim is only a
// hint: the lock file stays the real lock, and a claimed number whose lock file
// is held elsewhere is given back. Where there is no map (it cannot be made or
// opened, the directory is on a network file system, whose memory maps are
// not shared between the machines that use it, or the kernel would not mark a
// dead program's slot), every number counts as
// unclaimed and the lock files alone decide, as they always do.
#pragma once

#include <string_view>

namespace pc {

// Begins claiming among the numbers 1 to most, with the map at the DOS name
// given (made when missing, its slots set up under the map's own lock). True
// when there is a map to claim in.
bool BeginNumberClaims(std::string_view mapName, int most);

// The lowest number from first to most that is not claimed by a living program,
// now claimed by this one; most + 1 when every one is. Without a map, first.
int ClaimLowestFrom(int first);

// Gives back the claim on a number (its lock file is held elsewhere).
void DropNumberClaim(int number);

// Keeps the claim on a number until the program ends and ends the claiming
// (what of the map is not needed for that claim is unmapped).
void KeepNumberClaim(int number);

// Ends the claiming without keeping a number.
void EndNumberClaims();

// Gives up the kept claim and the map (a program run in-process ending).
void ReleaseNumberClaims();

}  // namespace pc
