#pragma once
// A string's bytes as a std::string, for the layers below (platform, registry, file system,
// windows) that take standard strings. The null string gives the empty text, as the empty
// string does: no caller tells them apart, and a null string's length is never read.
#include <cstddef>
#include <string>

#include "base/gstr.h"

inline std::string bytesOf(const gstr& s) { return s.data ? std::string(s.data, static_cast<size_t>(s.length)) : std::string(); }
