#pragma once
// Keyword lines (token and value) handed to a parse object one after the other, as the station
// reader hands them.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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

// One keyword line given alone to a fresh object, and the setter's answer to it.
struct keywordAnswer {
    const char* name;
    int32_t token;
    const char* value;
    int result;
};

// Each line to an object of its own, made ready first by prepare (its list, its owner).
template <class objectType, class prepareType>
void expectAnswers(std::span<const keywordAnswer> rows, prepareType prepare)
{
    for (const keywordAnswer& r : rows) {
        objectType object;
        prepare(object);
        EXPECT_EQ(r.result, object.setAttribute(r.token, gstr(r.value))) << r.name;
    }
}

template <class objectType>
void expectAnswers(std::span<const keywordAnswer> rows)
{
    expectAnswers<objectType>(rows, [](objectType&) {});
}
