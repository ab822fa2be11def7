#pragma once
// What the system says of this machine: random bits, its identity and a folder's birth time.
#include <cstddef>
#include <cstdint>
#include <string>

// Fills the buffer from the kernel's random source; false when it could not.
bool randomBytes(void* buffer, size_t count);

// The first four bytes of /etc/machine-id's 128-bit identity (its first eight hex digits).
bool machineIdentityPrefix(uint8_t out[4]);

// The folder's birth time in 100 ns units since 1 January 1601 (UTC), and whether it lies on
// a FAT file system (which keeps local times). False when the system does not report it.
bool folderBirthTime(const std::string& path, uint64_t& fileTime, bool& onFat);
