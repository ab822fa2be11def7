#pragma once
// The station cache: one file per linked computer, which spares the station image when the
// computer's station did not change since it was last received.
//
// Folder: $XDG_CACHE_HOME/morvik (else ~/.cache/morvik), mode 0700. File: the computer's dotted
// address then ".morvik-cacheFile", mode 0600, made in memory, written whole to a temporary name,
// flushed to the disk and renamed, so that a reader sees the old file or the new one. Layout: the 20-byte stamp, the format
// version 601 little-endian, the station's item count big-endian, then a station image that
// always carries the library, read as a stream of the stored version.
//
// The file is trusted only through its stamp, which the handshake makes the digest of the image
// as it was received (network/glinkHandshake.cpp): a server offering that digest offers that
// very image. A short, cut or malformed file is no cache (the station comes over the link) and
// is replaced when the station arrives. Writing fails silently.
// gremoteStation::writeCacheFile and loadCacheFile (network/gremoteStation.h) use these.
#include <cstdint>
#include <string>

#include "base/gfileName.h"

// The cache folder's path (not made).
std::string cacheFolder();
// The cache file of an address (network order): its own name and its full path.
gfileName cacheFileName(uint32_t address);
// True when the folder exists as a folder this process may write in, or was made.
bool createCacheFolder();
// At start-up: the cache files that a console killed while it wrote them left half made
// (their ".new"), which would stay until the same computer's station came again.
void removeUnfinishedCacheFiles();
