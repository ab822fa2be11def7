#pragma once
// Small files read and written whole. Results are 0 or the system error.
#include <cstdint>
#include <string>

int readWholeFile(const std::string& path, std::string& out);
// Writes the bytes to path.new (created with the permissions, whatever the umask), flushes
// them to the disk and renames it over the path: readers find the old file or the new one,
// never a part of either. On failure the old file is untouched and path.new is gone.
int replaceWholeFile(const std::string& path, const std::string& bytes, uint32_t permissions);
// ENOENT when there is nothing to move.
int moveFile(const std::string& from, const std::string& to);
// Takes every right of group and others away from the file, when it has any: 0 (narrowed says
// whether it had any), ENOENT when there is no file, EPERM for a link or anything but a plain
// file, or the system error (a file of another user, for one).
int keepToOwner(const std::string& path, bool& narrowed);
