#pragma once
// Small files read and written whole. Results are 0 or the system error.
#include <cstddef>
#include <cstdint>
#include <string>

// At most limit + 1 bytes are read: a caller with a bound learns that the file goes beyond it
// without holding the rest. A plain file whose size already passes the limit is not read at
// all: EFBIG, with out empty. What its size cannot tell (a pipe, a file that grows) is caught
// by the read's own bound.
int readWholeFile(const std::string& path, std::string& out, size_t limit = SIZE_MAX);
// Writes the bytes to path.new (created with the permissions, whatever the umask), flushes
// them to the disk and renames it over the path: readers find the old file or the new one,
// never a part of either. On failure the old file is untouched and path.new is gone. path.new
// is locked (flock) from its opening to its renaming.
int replaceWholeFile(const std::string& path, const std::string& bytes, uint32_t permissions);
// Removes the path.new that a writer killed in replaceWholeFile left, whichever process: only
// an unlocked plain file of this user's (never a link, a folder, another user's file, or the
// file of a writer at work). 0, ENOENT when there is none, EBUSY while a writer holds it, EPERM
// for anything else of that name, or the system error.
int removeUnfinishedReplacement(const std::string& path);
// The same for every file of the folder whose name is another name and ending, then ".new".
void removeUnfinishedReplacements(const std::string& folder, const std::string& ending);
// ENOENT when there is nothing to move.
int moveFile(const std::string& from, const std::string& to);
// Takes every right of group and others away from the file, when it has any: 0 (narrowed says
// whether it had any), ENOENT when there is no file, EPERM for a link or anything but a plain
// file, or the system error (a file of another user, for one).
int keepToOwner(const std::string& path, bool& narrowed);
