#pragma once
// What a memory stream holds once its buffered bytes are flushed, to compare with a table.
#include <cstdint>
#include <vector>

#include "base/gbyteStream.h"

inline std::vector<uint8_t> bytesOf(gmemoryStream& stream)
{
    stream.flush();
    return std::vector<uint8_t>(stream.bytes(), stream.bytes() + stream.size());
}
