#pragma once
// Folders of the user's own: where the console keeps what it may lose (the station cache).
#include <string>

// $XDG_CACHE_HOME, else ~/.cache, else a folder of this user's below /tmp.
std::string userCacheFolder();
// The folder and its missing parents, each made for this user alone (0700). True when path is
// a folder afterwards, made now or before.
bool makePrivateFolder(const std::string& path);
// The console's own data (pictures it shows): $MORVIK_DATA_DIR, else the share/morvik folder of
// the installation the program runs from (its bin folder's sibling).
std::string consoleDataFolder();
// True when path is a folder in which this process may make and rename files.
bool isWritableFolder(const std::string& path);
// True when path is a file (not a folder) that this process may read.
bool isReadableFile(const std::string& path);
// True when path is a file (not a folder) that this process may run.
bool isRunnableFile(const std::string& path);
