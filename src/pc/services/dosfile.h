// DOS file services. Names are DOS names: backslashes, an optional drive
// prefix, matched case-insensitively when the exact name is absent.
// Every failure raises a RuntimeError with its BASIC error number and, for the
// sysop, the file and the cause.
//
// A file opened for writing (created, replaced, appended to, locked) is reached
// through a symbolic link anywhere in its name only when the link belongs to the
// program's user or to the owner of the directory it stands in; any other link
// is error 70, naming the link, and nothing is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

enum class DosAccess { Read, Write, ReadWrite };
enum class DosShare { Compatibility, DenyAll, DenyWrite, DenyRead, DenyNone };
enum class DosWhence { Start, Current, End };

// Opens an existing file (ReadWrite creates a missing one, empty); returns a handle.
// Errors: 53 not found, 76 path not found, 70 permission denied, 75 a directory.
int DosOpen(std::string_view name, DosAccess access, DosShare share);

// False when the host says there is no file of the name (nor the directory it
// would be in), true otherwise: lets a program look before an open it expects
// to fail without raising and handling "file not found". Error: 52 bad name.
bool DosFileMayExist(std::string_view name);

// Opens an existing file for reading as DosOpen does, the name resolved once;
// -1 where DosFileMayExist would be false. Errors as DosOpen's.
int DosOpenIfPresent(std::string_view name, DosShare share);

// Creates (or truncates) a file for writing; returns a handle.
int DosCreate(std::string_view name);

// Reads up to count bytes; returns how many were read (0 at the end of the file).
int DosRead(int handle, void* buffer, int count);

// Writes count bytes. Errors: 61 disk full, 57 device I/O error. A write that
// cannot be completed leaves the file no longer than it was before it, so a
// full disk never leaves part of an appended record or line behind.
void DosWrite(int handle, const void* buffer, int count);
void DosWrite(int handle, std::string_view bytes);

// Moves the file position; returns the new position.
int32_t DosSeek(int handle, int32_t offset, DosWhence whence);

int32_t DosFileLength(int handle);

// Cuts the file off at length bytes (or extends it with zeros to that length).
void DosSetLength(int handle, int32_t length);

// True when the file may be trusted to say what to do to the file beside it:
// it belongs to root, to the program's user or to the owner of that file.
bool DosOwnerTrusted(int handle, int besideHandle);

// The date and time the file was last written, local time, in DOS's packed form
// (date: year - 1980 in bits 9-15, month 5-8, day 0-4; time: hours in bits 11-15,
// minutes 5-10, seconds / 2 in 0-4).
void DosGetFileDateTime(int handle, uint16_t& date, uint16_t& time);

// Forces written data to the disk (so a rename after it is safe).
void DosCommit(int handle);

// Makes a file the program created readable by everyone and writable by its
// owner alone, whatever the host's umask: a file for the public (a bulletin, a
// web page) that a BBS started with umask 077 would otherwise keep to itself.
void DosMakeReadableByAll(int handle);

void DosClose(int handle);

// Closes every file the program has open.
void DosCloseAll();

// Holds an exclusive advisory lock on the whole file, waiting for it; released by
// DosUnlock or when the handle is closed.
void DosLockFile(int handle);
void DosUnlockFile(int handle);

// Takes the same lock when no other program holds it; false when one does, so
// that the program can go on watching the line while it waits.
bool DosTryLockFile(int handle);

// Opens the file (creating it when missing) and takes the same lock on it for the
// rest of the program, apart from the program's file handles: closing every file
// keeps it, and it goes when the program ends in any way, killed included. False
// when another program holds the lock (or the file cannot be opened). The file is
// reached as a file opened for writing is: a link on the way that the program
// may not follow makes it false, with refusedLink (when given) naming the link.
bool DosHoldFileLock(std::string_view name, std::string* refusedLink = nullptr);

// Gives up every lock DosHoldFileLock holds and the claim on a number kept
// (a program run in-process ending).
void DosReleaseHeldLocks();

// Renames a file, replacing any file of the new name.
void DosRename(std::string_view from, std::string_view to);

// Creates a new file for writing under a name no other file has, in the directory
// of the file beside stands for (a symbolic link followed to the file it names,
// so that DosReplace can put the new file in that file's place); name receives
// the new file's name. The file is the program's own: while its handle is open
// no other program using this service takes it or removes it, and such files
// left by a program that was killed are removed by a later call once clearly
// stale. Errors: 70 when the directory allows no new file, 76 path not found.
int DosCreateUnique(std::string_view beside, std::string& name);

// Puts the file open under handle (from DosCreateUnique) in the place of the file
// name in one step: whoever reads name finds the old file or the new one, whole.
// What was set up for name stays: when it is a symbolic link, the file the link
// names is the one replaced, and the new file takes the old one's permission
// bits. Errors: 70 when the program may not write the old file (which then stays
// as it was, and so does the new one).
void DosReplace(int handle, std::string_view name);

// Appends text to the end of the file (created when missing) under the file's
// lock, whole or not at all (a text the disk has no room for is cut off again),
// so that programs appending to one file at once never mix their texts and a
// full disk leaves no part of one; the file is opened for this append only, so
// a log rotated meanwhile is simply made anew.
void DosAppend(std::string_view name, std::string_view text);

// The same append to a file the host names (a path given on the command line,
// such as the call log): the path is taken as it stands, never through the
// drives or the matching of DOS names.
void HostFileAppend(const std::string& hostPath, std::string_view text);

// True when the handle stands for a device (or a pipe) rather than a file on a
// disk, as DOS's device information tells (function 44h, 00h).
bool DosIsDevice(int handle);

// Deletes a file.
void DosDelete(std::string_view name);

// Sequential text input, as BASIC's INPUT # and LINE INPUT # read a text file.
// A line ends at CR LF, at a lone LF or at a lone CR; a Ctrl-Z ends the file.

// True when no more text can be read from the handle.
bool DosEof(int handle);

// Reads one whole line without its line end. Error 62 at the end of the file.
std::string DosLineInput(int handle);

// Reads one input item: leading blanks skipped, ends at a comma or the line end;
// an item starting with a double quote runs to the next double quote. Error 62 at
// the end of the file.
std::string DosInputItem(int handle);

// Reads one numeric input item (ended by a comma, a blank or the line end) and
// returns its value; text that is no number reads as 0. Error 62 at the end.
double DosInputNumber(int handle);

}  // namespace pc
