// Files the door rewrites whole for others to read (the bulletins, the standings
// page): a reader finds the old text or the new one, never half of either.
#pragma once

#include <string>

// Replaces the file at path with text, all or nothing: the text goes whole into a
// file of this program's own beside it, which then takes the old one's place in
// one step, so nodes writing at once never share a file and a failed write (a
// full disk) leaves the old file as it was. A file that is a link stays one (the
// file it names is replaced, when the link may be followed), and the new file
// keeps the old one's permission bits; a file made where there was none is
// readable by all (0644), whatever the umask, as these files are public. Where
// the door may write the file but create none in its directory, the file is
// rewritten in place.
void WriteWholeFile(const std::string& path, const std::string& text);
