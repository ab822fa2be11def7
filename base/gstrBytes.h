#pragma once
// A string's bytes as a std::string, for the layers below (platform, registry, file system,
// windows) that take standard strings. The null string gives the empty text, as the empty
// string does: no caller tells them apart, and a null string's length is never read.
#include <cstddef>
#include <string>

#include "base/gstr.h"
#include "platform/textcodec.h"

inline std::string bytesOf(const gstr& s) { return s.data ? std::string(s.data, static_cast<size_t>(s.length)) : std::string(); }
// The same text in UTF-8, for the file system, the devices and the sound output, which name
// things in UTF-8 where the console's strings hold Windows-1252.
inline std::string utf8Of(const gstr& s) { return cp1252ToUtf8(bytesOf(s)); }
