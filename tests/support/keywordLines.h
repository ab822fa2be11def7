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

inline gstr keywordText(const std::string& text) { return gstr(text.c_str()); }
inline gstr keywordText(const char* text) { return gstr(text); }

// The answer to the last line. Lines are pairs of a token and its text (a std::string or a
// const char*); a braced list of them is taken as keywordLines.
template <class linesType>
int feed(gparseObject& object, const linesType& lines)
{
    int result = setter::accepted;
    for (const auto& [token, value] : lines)
        result = object.parseAttribute(token, keywordText(value));
    return result;
}

inline int feed(gparseObject& object, const keywordLines& lines) { return feed<keywordLines>(object, lines); }

// The answer to each line, in order: every line is given, whatever the ones before answered.
template <class linesType>
std::vector<int> answersOf(gparseObject& object, const linesType& lines)
{
    std::vector<int> answers;
    for (const auto& [token, value] : lines)
        answers.push_back(object.parseAttribute(token, keywordText(value)));
    return answers;
}

inline std::vector<int> answersOf(gparseObject& object, const keywordLines& lines)
{
    return answersOf<keywordLines>(object, lines);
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
