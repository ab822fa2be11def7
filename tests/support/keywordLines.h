#pragma once
// Keyword lines (token and value) handed to a parse object one after the other, as the station
// reader hands them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "definition/gparseObject.h"

using keywordLines = std::vector<std::pair<int32_t, std::string>>;

// The answer to the last line.
inline int feed(gparseObject& object, const keywordLines& lines)
{
    int result = setter::accepted;
    for (const auto& l : lines)
        result = object.parseAttribute(l.first, gstr(l.second.c_str()));
    return result;
}
